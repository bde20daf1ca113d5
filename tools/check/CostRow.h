// For the record, never a failure: what a frame costs at 1280 x 720. The
// time of code 17 with its GPU work finished (median and 95th percentile),
// and on Linux the calls per frame that make the host's thread wait for
// the GPU on a real driver (GLWaitCounter), where the module's GL calls go
// through this process's libepoxy and so can be counted.
#pragma once

#include "CheckRow.h"

class CostRow : public CheckRow
{
public:
    std::string name() const override { return "cost"; }
    std::string what() const override;
    bool forTheRecord() const override { return true; }
    void run(CheckedModule& module, RowJournal& journal) const override;
};
