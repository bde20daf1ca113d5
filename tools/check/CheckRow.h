// One row of the check: a habit of real hosts, or a promise of the FFGL
// contract, tried on any plug-in. Each runs in a process of its own with the
// module freshly loaded (CheckedModule) and writes what it finds to its
// journal. The rows are listed once, in RowTable.
#pragma once

#include <string>

class CheckedModule;
class RowJournal;

class CheckRow
{
public:
    virtual ~CheckRow() = default;

    // The name --row takes and the report shows.
    virtual std::string name() const = 0;
    // What the row tries and what passes, in one line.
    virtual std::string what() const = 0;
    // A row that measures and never fails.
    virtual bool forTheRecord() const { return false; }
    virtual void run(CheckedModule& module, RowJournal& journal) const = 0;
};
