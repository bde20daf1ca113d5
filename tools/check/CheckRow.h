// One row of the check: a habit of real hosts, or a promise of the FFGL
// contract, tried on any plug-in. Each runs in a process of its own with the
// module freshly loaded (CheckedModule) and writes what it finds to its
// journal. The rows are listed once, in RowTable.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

    // A case that may crash the module: it runs after the row's body, each
    // in a process of its own with the module freshly loaded, so that a
    // crash ends only that case and the rest of the row still runs.
    struct IsolatedCase
    {
        std::string name;
        // What a host that keeps FFGL's rules never does: a crash or a
        // wrong answer is a warning, not a failure.
        bool beyondContract = false;
    };
    // The cases for a plug-in that takes this many inputs.
    virtual std::vector<IsolatedCase> isolatedCases(int /*inputs*/) const { return {}; }
    // Whether the cases run one after another in one process with the
    // module loaded once, and only a crash or a hang starts a new process
    // for the cases after it: for many cases that are cheap beside a
    // process's start and need no module loaded afresh.
    virtual bool casesShareAProcess() const { return false; }
    virtual void runCase(std::size_t /*index*/, CheckedModule& /*module*/, RowJournal& /*journal*/) const {}
};
