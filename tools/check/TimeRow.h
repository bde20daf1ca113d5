// The host's time as real hosts send it (HostTimes): none, milliseconds,
// backwards, NaN, infinite. Each with a fresh instance over frames: no
// crash, no GL error, every frame drawn, and the instance draws on a
// normal time afterwards. A module that does not read the time
// (capability 5) is sent none, as hosts do. NaN and infinite times break
// the FFGL contract: each is an isolated case whose findings are warnings.
#pragma once

#include "CheckRow.h"

class TimeRow : public CheckRow
{
public:
    std::string name() const override { return "time"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
    std::vector<IsolatedCase> isolatedCases(int inputs) const override;
    void runCase(std::size_t index, CheckedModule& module, RowJournal& journal) const override;
    bool casesShareAProcess() const override { return true; }
};
