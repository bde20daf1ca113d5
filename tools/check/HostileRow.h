// The plug-in as a guest in a host that leaves its context in any state:
// each of the hostile host states (HostileState: pixel store, pixel
// buffers, the default state broken, switches that change what a draw
// writes), set again before every call as a host that draws between calls
// would. Nothing may crash, raise a GL error or touch the host's pixel
// buffers; each call hands back FFGL's default state and the host's own
// values; and where two runs under the default state draw alike, the
// picture must be that one. What a plain host sees too is the frames row's
// finding, not this row's. Each state is a case of its own, so that a crash
// under one warns of that state and the others still run.
#pragma once

#include "CheckRow.h"

class HostileRow : public CheckRow
{
public:
    std::string name() const override { return "hostile"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
    std::vector<IsolatedCase> isolatedCases(int inputs) const override;
    void runCase(std::size_t index, CheckedModule& module, RowJournal& journal) const override;
    bool casesShareAProcess() const override { return true; }
};
