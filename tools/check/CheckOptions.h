// skeinfly-check's command line: the module, the rows to run (all when none
// is named), the values every instance starts with, the report's form and
// each row's time limit. Hidden options run one row in this process, which
// is how the program starts itself for a row where it cannot fork.
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

// The checker's exit codes.
namespace CheckExit
{
constexpr int passed = 0;   // no row failed (warnings allowed, unless --strict)
constexpr int failed = 1;   // a row failed (or, with --strict, warned)
constexpr int unusable = 2; // the command line, or a module that cannot be loaded or checked at all
} // namespace CheckExit

class CheckOptions
{
public:
    // run, done (help, version or the row list printed) or invalid (error
    // set).
    CommandLine::Outcome parse(int argc, const char* const* argv, std::string& error);

    // The arguments a row's own process is started with on a system that
    // cannot fork: the module, the user's values and the row.
    std::vector<std::string> rowProcessArguments(const std::string& row, const std::string& journalPath) const;

    std::string modulePath;
    bool json = false;
    // Warnings fail their rows.
    bool strict = false;
    std::vector<std::string> rows; // empty: every row
    std::vector<std::string> sets; // "NAME=VALUE", applied to every instance
    double timeLimit = 120.0;      // seconds per row

    // Set in a row's own process.
    std::string rowProcess;
    std::string rowJournal;
};
