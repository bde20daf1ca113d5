#include "RowTable.h"

#include "CodesRow.h"
#include "FramesRow.h"
#include "IdentityRow.h"
#include "InstancesRow.h"
#include "ParametersRow.h"
#include "ValuesRow.h"

const std::vector<const CheckRow*>& RowTable::rows()
{
    static const IdentityRow identity;
    static const CodesRow codes;
    static const ParametersRow parameters;
    static const ValuesRow values;
    static const InstancesRow instances;
    static const FramesRow frames;
    static const std::vector<const CheckRow*> table = {&identity, &codes, &parameters, &values, &instances, &frames};
    return table;
}

const CheckRow* RowTable::find(const std::string& name)
{
    for (const CheckRow* row : rows())
        if (row->name() == name)
            return row;
    return nullptr;
}
