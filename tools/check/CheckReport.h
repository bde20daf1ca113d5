// The check's report: a header naming the module and the context, one line
// per row (its verdict, and the evidence of what failed or warned, or what
// passed) and a closing count; or the same as a JSON document.
#pragma once

#include "RowResult.h"

#include <map>
#include <string>
#include <vector>

class CheckReport
{
public:
    // strict: warnings fail (the rows come in with their verdicts so made).
    CheckReport(std::string modulePath, std::map<std::string, std::string> identity, bool strict = false);

    void add(const RowResult& result);

    // The text report whole, or in its parts as the rows come in: the
    // header, a row's line, the closing count of the rows added.
    std::string text() const;
    std::string header() const;
    std::string line(const RowResult& result) const;
    std::string footer() const;
    std::string json() const;
    // CheckExit::failed when a row failed (under strict, when one warned),
    // else CheckExit::passed.
    int exitCode() const;

    // How many findings a row's line shows before it points to --json.
    static constexpr std::size_t findingsPerLine = 3;

private:
    std::string modulePath;
    std::map<std::string, std::string> identity;
    bool strict;
    std::vector<RowResult> results;
};
