// Values as hosts send them: each parameter set to values inside its range
// and read back as sent (within a millionth of the range; an event may read
// back 0, since it is momentary; an integer its nearest whole number), then
// to values outside the range, which may read back as sent, limited to the
// range or unchanged; the display text (code 7) after each value; the
// options after each event, which must hold a value of one of their
// elements; frames with every parameter, and with each alone, at each
// value outside the range must neither crash, fail nor raise a GL error.
// NaN and the infinities, which break the FFGL contract, are an isolated
// case whose findings are warnings.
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
    std::vector<IsolatedCase> isolatedCases(int inputs) const override;
    void runCase(std::size_t index, CheckedModule& module, RowJournal& journal) const override;

    // Values a host can send that lie outside any range, named for the
    // report: NaN, infinities, values past either end, huge ones.
    struct BrokenValue
    {
        const char* name;
        float (*value)(const LoadedModule::Parameter& parameter);
        // A finite number, which a host may send; NaN and the infinities
        // break the contract.
        bool finite = true;
    };
    static const std::vector<BrokenValue>& brokenValues();
};
