/*
 * Drives a check's rows from the parent's side. Each part of a row runs through RowProcess in its
 * own process, with its journal and log in a scratch folder made under the system temp folder, and
 * RowResult then reads the parts together. load must run first, because it records the plug-in's
 * kind, and inputs, taken from that kind, is passed to every row's isolated cases. Cases either
 * run in one process each, or share processes that resume after the case that ended the previous
 * one.
 */
#include "RowRunner.h"

#include "CheckRow.h"
#include "RowBody.h"
#include "RowJournal.h"
#include "RowTable.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last few lines a row's process wrote.
std::vector<std::string> lastLines(const std::string& text, std::size_t count)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    // Keeps only the last count non-empty lines; with a count of 8 and 12 lines read, the first 4
    // are dropped.
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}
} // namespace

RowRunner::RowRunner(const CheckOptions& options) : options(options)
{
    std::random_device seed;
    // create_directory answers false for a folder that already exists, so a name clash just tries
    // another random name, up to 100 times.
    std::mt19937_64 random(
        seed() ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::error_code ignored;
    for (int attempt = 0; attempt < 100 && scratch.empty(); ++attempt)
    {
        const fs::path folder = fs::temp_directory_path(ignored) / ("skeinfly-check-" + std::to_string(random()));
        if (fs::create_directory(folder, ignored))
            scratch = folder.string();
    }
}

RowRunner::~RowRunner()
{
    std::error_code ignored;
    if (!scratch.empty())
        fs::remove_all(scratch, ignored);
}

RowResult::Part RowRunner::runPart(const std::string& processRow, std::vector<std::string>& output,
                                   const std::string& journalName)
{
    // Only shared cases pass a journal name, because their process's name differs from the journal
    // name of their first case.
    const std::string journalPath = RowBody::journalPath(scratch, journalName.empty() ? processRow : journalName);
    const std::string logPath = (fs::path(scratch) / (processRow + ".log")).string();
    RowResult::Part part;
    // The lambda is used where the process is forked, and the argument list where this program is
    // started again; the log is kept at the scratch folder under the process row's name with
    // ".log".
    part.ending =
        RowProcess::run([&] { return RowBody::run(processRow, options.modulePath, options.sets, journalPath); },
                        options.rowProcessArguments(processRow, journalPath), logPath, options.timeLimit);
    part.journal = slurp(journalPath);
    const std::vector<std::string> lines = lastLines(slurp(logPath), 8);
    // output is replaced only by a part that wrote something, so it holds the last lines of the
    // latest such part.
    if (!lines.empty())
        output = lines;
    return part;
}

bool RowRunner::load(std::map<std::string, std::string>& identity, std::string& error)
{
    if (scratch.empty())
    {
        error = "cannot make a scratch folder in " + fs::temp_directory_path().string();
        return false;
    }
    std::vector<std::string> output;
    const RowResult::Part part = runPart(RowTable::loadRow, output);
    RowResult result = RowResult::read(RowTable::loadRow, part.journal, part.ending, false, options.timeLimit);
    result.output = output;
    for (const auto& [key, value] : result.records)
        identity[key] = value;
    // inputs is set before the refusal check, from whatever kind the load step recorded, and from
    // an empty kind when it recorded none.
    inputs = RowBody::inputsOf(identity[RowBody::kindKey]);
    // A refusal from the load step wins over any failure, and its text is the whole error.
    if (const auto refused = identity.find(RowBody::refusedKey); refused != identity.end())
    {
        error = refused->second;
        return false;
    }
    if (!result.failures.empty())
    {
        error = "the module cannot be loaded: " + result.failures.front();
        if (!result.output.empty())
            error += "; it wrote: " + result.output.back();
        return false;
    }
    return true;
}

void RowRunner::runSharing(const CheckRow& row, const std::vector<CheckRow::IsolatedCase>& cases,
                           std::vector<RowResult::Part>& parts, std::vector<std::string>& output)
{
    std::size_t first = 0;
    while (first < cases.size())
    {
        // The process's ending belongs to the case whose journal it left
        // unfinished; the cases before it ended well.
        const RowResult::Part process =
            runPart(RowBody::caseName(row.name(), first, true), output, RowBody::caseName(row.name(), first));
        std::size_t k = first;
        for (; k < cases.size(); ++k)
        {
            RowResult::Part part;
            part.caseName = cases[k].name;
            part.beyondContract = cases[k].beyondContract;
            part.journal =
                k == first ? process.journal : slurp(RowBody::journalPath(scratch, RowBody::caseName(row.name(), k)));
            // Example: with five cases and a crash during case 2, cases 0 and 1 get exit code 0,
            // case 2 gets the crash, and the next process starts at case 3.
            const bool finished = RowJournal::finished(part.journal);
            if (finished)
            {
                part.ending.kind = RowProcess::Ending::Kind::exited;
                part.ending.exitCode = 0;
            }
            else
            {
                part.ending = process.ending;
            }
            part.ending.seconds = k == first ? process.ending.seconds : 0.0;
            // An empty journal after a process that exited by itself means the case never ran, so
            // it is left out of the parts.
            const bool ranNot = part.journal.empty() && process.ending.kind == RowProcess::Ending::Kind::exited;
            if (!ranNot)
                parts.push_back(std::move(part));
            if (!finished)
                break;
        }
        // Ended by itself before the last case (the module would not
        // open): nothing more would run.
        if (k >= cases.size() || process.ending.kind == RowProcess::Ending::Kind::exited)
            return;
        // The case that ended the process is not run again; the next process starts after it.
        first = k + 1;
    }
}

RowResult RowRunner::run(const CheckRow& row)
{
    std::vector<std::string> output;
    std::vector<RowResult::Part> parts = {runPart(row.name(), output)};
    const std::vector<CheckRow::IsolatedCase> cases = row.isolatedCases(inputs);
    if (row.casesShareAProcess())
    {
        runSharing(row, cases, parts, output);
    }
    else
    {
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            RowResult::Part part = runPart(RowBody::caseName(row.name(), k), output);
            part.caseName = cases[k].name;
            part.beyondContract = cases[k].beyondContract;
            parts.push_back(std::move(part));
        }
    }
    RowResult result = RowResult::read(row.name(), parts, row.forTheRecord(), options.timeLimit);
    result.output = output;
    if (options.strict)
        result.makeWarningsFail();
    return result;
}
