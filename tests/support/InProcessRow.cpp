/*
 * Runs a checker row's body, and for a known row its isolated cases, directly in this process,
 * each part writing a journal to a temporary file that is read back and deleted. The parts are
 * then combined into one result by the same reading the checker uses, and describe turns that
 * result into text for a failure message.
 */
#include "InProcessRow.h"

#include "RowBody.h"
#include "RowTable.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// One part of a row run here, as its own process would run it.
RowResult::Part runPart(const std::string& processRow, const std::string& module, const std::vector<std::string>& sets)
{
    // The clock count keeps journal names distinct between calls for the same row.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string fileName = processRow;
    // Any '#' in the row name becomes '-' in the file name.
    std::replace(fileName.begin(), fileName.end(), '#', '-');
    const std::filesystem::path journal = std::filesystem::temp_directory_path() /
                                          ("skeinfly-row-" + fileName + "-" + std::to_string(stamp) + ".journal");
    RowResult::Part part;
    const auto begin = std::chrono::steady_clock::now();
    // Run in process, the part always ends as exited with the body's return code; only the time is
    // measured.
    part.ending.exitCode = RowBody::run(processRow, module, sets, journal.string());
    part.ending.kind = RowProcess::Ending::Kind::exited;
    part.ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    {
        // If the body wrote no journal, the part's journal stays empty.
        std::ifstream in(journal, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        part.journal = contents.str();
    }
    std::error_code ignored;
    // The error_code overload reports a missing file instead of throwing.
    std::filesystem::remove(journal, ignored);
    return part;
}
} // namespace

RowResult InProcessRow::run(const std::string& row, const std::string& module, const std::vector<std::string>& sets)
{
    // An unknown row still runs its body, but gets no cases and is not for the record.
    const CheckRow* checkRow = RowTable::find(row);
    std::vector<RowResult::Part> parts = {runPart(row, module, sets)};
    if (checkRow != nullptr)
    {
        // The cases follow the body, as the checker runs them.
        const RowResult identity = RowResult::read(RowTable::loadRow, runPart(RowTable::loadRow, module, sets).journal,
                                                   RowProcess::Ending{}, false, 0.0);
        std::string kind;
        // The loop does not stop at a match, so the last kind record wins; with none, kind stays
        // empty.
        for (const auto& [key, value] : identity.records)
            if (key == RowBody::kindKey)
                kind = value;
        const auto cases = checkRow->isolatedCases(RowBody::inputsOf(kind));
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            // Each case runs as a part of its own, under the name RowBody gives case k of the row.
            RowResult::Part part = runPart(RowBody::caseName(row, k), module, sets);
            part.caseName = cases[k].name;
            part.beyondContract = cases[k].beyondContract;
            parts.push_back(std::move(part));
        }
    }
    return RowResult::read(row, parts, checkRow != nullptr && checkRow->forTheRecord(), 0.0);
}

std::string InProcessRow::describe(const RowResult& result)
{
    // Example layout: "row: verdict (summary)", then one indented line per failure, then per
    // warning, then per note.
    std::string text = result.row + ": " + RowResult::verdictName(result.verdict) + " (" + result.summary + ")";
    for (const auto& failure : result.failures)
        text += "\n  fail: " + failure;
    for (const auto& warning : result.warnings)
        text += "\n  warning: " + warning;
    for (const auto& note : result.notes)
        text += "\n  note: " + note;
    return text;
}
