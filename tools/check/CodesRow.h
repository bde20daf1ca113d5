// Every code 0-51 through plugMain, as hosts send them and as they should
// not: each defined code with a proper input, with and without an instance,
// and with unknown indices; each answer must lie within the contract (a
// failure where one is due, an address or a number where one is due,
// nothing written past the buffer a host gives; FF_FAIL from a code the
// plug-in does not implement), and nothing may crash. Isolated cases, each
// a case of its own: every code that takes a record with a null one and
// FFGL 1's codes (beyond the contract: warnings), and the codes FFGL 2 does
// not define. They share a process (a crash ends only its case): each makes
// its own instance, and a process's start costs more than all of their
// calls.
#pragma once

#include "CheckRow.h"

class CodesRow : public CheckRow
{
public:
    std::string name() const override { return "codes"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
    std::vector<IsolatedCase> isolatedCases(int inputs) const override;
    void runCase(std::size_t index, CheckedModule& module, RowJournal& journal) const override;
    bool casesShareAProcess() const override { return true; }
};
