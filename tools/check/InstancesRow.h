// Instances as hosts make and drop them: created and deleted again and
// again (the GL objects alive must not grow with each), a pool of 24 that
// lives through a global deinitialise (code 2) and dies in random order,
// and the module loaded and unloaded ten times with instances and frames in
// between: no thread and no GL object of the module's may be left behind.
#pragma once

#include "CheckRow.h"

class InstancesRow : public CheckRow
{
public:
    std::string name() const override { return "instances"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
};
