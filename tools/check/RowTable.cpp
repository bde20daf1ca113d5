/*
 * Builds the check's list of rows once, from function-local statics, and looks rows up in it by
 * name; find walks rows(), so lookup and reporting share one table and one order.
 */
#include "RowTable.h"

#include "CodesRow.h"
#include "CostRow.h"
#include "FramesRow.h"
#include "HostileRow.h"
#include "IdentityRow.h"
#include "InputsRow.h"
#include "InstancesRow.h"
#include "ParametersRow.h"
#include "ResizeRow.h"
#include "ThreadsRow.h"
#include "TimeRow.h"
#include "ValuesRow.h"

const std::vector<const CheckRow*>& RowTable::rows()
{
    // Made on the first call and kept until exit, so the pointers in table never dangle; C++11
    // makes this first initialisation thread-safe.
    static const IdentityRow identity;
    static const CodesRow codes;
    static const ParametersRow parameters;
    static const ValuesRow values;
    static const InstancesRow instances;
    static const FramesRow frames;
    static const HostileRow hostile;
    static const InputsRow inputs;
    static const TimeRow time;
    static const ThreadsRow threads;
    static const ResizeRow resize;
    static const CostRow cost;
    static const std::vector<const CheckRow*> table = {&identity, &codes,  &parameters, &values,  &instances, &frames,
                                                       &hostile,  &inputs, &time,       &threads, &resize,    &cost};
    return table;
}

const CheckRow* RowTable::find(const std::string& name)
{
    for (const CheckRow* row : rows())
        if (row->name() == name)
            return row;
    return nullptr;
}
