// Every code 0-51 through plugMain, as hosts send them and as they should
// not: each defined code with a proper input, with and without an instance,
// with a null record and with unknown indices; the codes FFGL 2 does not
// define. Each answer must lie within the contract (a failure where one is
// due, an address or a number where one is due, nothing written past the
// buffer a host gives), and nothing may crash.
#pragma once

#include "CheckRow.h"

class CodesRow : public CheckRow
{
public:
    std::string name() const override { return "codes"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
};
