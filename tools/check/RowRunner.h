// The checker's side of the rows: each row, and the load step before them,
// run in a process of their own with the time limit, their journals and
// output kept in a scratch folder that goes with the runner.
#pragma once

#include "CheckOptions.h"
#include "CheckRow.h"
#include "RowResult.h"

#include <map>
#include <string>
#include <vector>

class RowRunner
{
public:
    explicit RowRunner(const CheckOptions& options);
    ~RowRunner();
    RowRunner(const RowRunner&) = delete;
    RowRunner& operator=(const RowRunner&) = delete;

    // The load step: false with error set when the module cannot be
    // checked at all (or the load step crashed or hung); identity then
    // holds the load step's records (name, kind, context...).
    bool load(std::map<std::string, std::string>& identity, std::string& error);
    // The row's body, then each of its isolated cases, in processes of
    // their own (or, where the row's cases share a process, in as few as
    // the crashes and hangs among them leave).
    RowResult run(const CheckRow& row);

private:
    // One process that runs processRow, with its journal in the file of
    // journalName (processRow's own by default).
    RowResult::Part runPart(const std::string& processRow, std::vector<std::string>& output,
                            const std::string& journalName = "");
    void runSharing(const CheckRow& row, const std::vector<CheckRow::IsolatedCase>& cases,
                    std::vector<RowResult::Part>& parts, std::vector<std::string>& output);

    const CheckOptions& options;
    std::string scratch;
    // The inputs the module takes, from the load step.
    int inputs = 1;
};
