#include "RowTable.h"

#include "CodesRow.h"
#include "IdentityRow.h"
#include "ParametersRow.h"
#include "ValuesRow.h"

const std::vector<const CheckRow*>& RowTable::rows()
{
    static const IdentityRow identity;
    static const CodesRow codes;
    static const ParametersRow parameters;
    static const ValuesRow values;
    static const std::vector<const CheckRow*> table = {&identity, &codes, &parameters, &values};
    return table;
}

const CheckRow* RowTable::find(const std::string& name)
{
    for (const CheckRow* row : rows())
        if (row->name() == name)
            return row;
    return nullptr;
}
