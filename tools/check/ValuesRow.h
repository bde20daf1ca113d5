// Values as hosts send them: each parameter set to values inside its range
// and read back as sent (within a millionth of the range), then to NaN,
// infinities and values outside the range, which must come back inside it;
// frames with every parameter, and with each alone, at each broken value
// must neither crash, fail nor raise a GL error.
#pragma once

#include "CheckRow.h"
#include "LoadedModule.h"

#include <vector>

class ValuesRow : public CheckRow
{
public:
    std::string name() const override { return "values"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;

    // Values a host can send that lie outside any range, named for the
    // report: NaN, infinities, values past either end, huge ones.
    struct BrokenValue
    {
        const char* name;
        float (*value)(const LoadedModule::Parameter& parameter);
    };
    static const std::vector<BrokenValue>& brokenValues();
};
