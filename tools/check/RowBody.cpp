/*
 * Runs one row, or one case of a row, in this process and writes its journal to a file or to
 * standard output. "resize#3" picks case 3 alone; "resize#3+" runs case 3 and each later one,
 * every case after the first in its own journal beside the first. The module is opened once and
 * the row found in RowTable; runOne turns a failed open, an unknown row or a case out of range
 * into failures, while the load row records what the module says of itself.
 */
#include "RowBody.h"

#include "CheckedModule.h"
#include "RowJournal.h"
#include "RowProcess.h"
#include "RowTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace
{
constexpr char caseMark = '#';
constexpr char onwardMark = '+';

// Runs one row's body or case on the module (opened or not) into journal.
void runOne(const CheckRow* checkRow, const std::string& row, bool isCase, std::size_t caseIndex, CheckedModule& module,
            bool opened, const std::string& error, RowJournal& journal)
{
    if (!opened)
        journal.fail("the module could not be opened for the row: " + error);
    else if (checkRow == nullptr)
        journal.fail("no row " + row);
    else if (!isCase)
        checkRow->run(module, journal);
    else if (caseIndex < checkRow->isolatedCases(module.inputs()).size())
        checkRow->runCase(caseIndex, module, journal);
    else
        journal.fail("no case " + std::to_string(caseIndex) + " in row " + row);
}
} // namespace

// caseName("resize", 3, true) gives "resize#3+", which splitCase reads back.
std::string RowBody::caseName(const std::string& row, std::size_t index, bool onward)
{
    return row + caseMark + std::to_string(index) + (onward ? std::string(1, onwardMark) : std::string());
}

// "resize#3+": the mark is at 6, strtoull reads 3 and stops at '+', onward is set and a zero
// follows, so row is "resize" and index 3; "resize#", "resize#x" and "resize#3x" return false.
bool RowBody::splitCase(const std::string& name, std::string& row, std::size_t& index, bool& onward)
{
    const auto mark = name.find(caseMark);
    if (mark == std::string::npos || mark + 1 == name.size())
        return false;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(name.c_str() + mark + 1, &end, 10);
    if (end == nullptr || end == name.c_str() + mark + 1)
        return false;
    onward = *end == onwardMark;
    if (*(onward ? end + 1 : end) != '\0')
        return false;
    row = name.substr(0, mark);
    index = static_cast<std::size_t>(number);
    return true;
}

std::string RowBody::journalPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + ".journal";
}

// "source" takes 0 inputs, "mixer" 2, any other kind 1.
int RowBody::inputsOf(const std::string& kind)
{
    return kind == "source" ? 0 : kind == "mixer" ? 2 : 1;
}

int RowBody::run(const std::string& row, const std::string& modulePath, const std::vector<std::string>& sets,
                 const std::string& journalPath)
{
    RowProcess::enterRow();
    std::string caseRow;
    std::size_t caseIndex = 0;
    bool onward = false;
    const bool isCase = splitCase(row, caseRow, caseIndex, onward);
    const std::string rowName = isCase ? caseRow : row;
    const bool toStdout = journalPath == "-";
    std::FILE* out = toStdout ? stdout : std::fopen(journalPath.c_str(), "wb");
    // 71 is the exit status when a journal cannot be opened, here and for a later case's file.
    if (out == nullptr)
        return 71;
    // Held in an optional so an onward run can put a fresh journal in its place for each later
    // case.
    std::optional<RowJournal> journal(std::in_place, out);
    {
        // The module lives in this block, so it is closed and destroyed before the final done line
        // is written.
        CheckedModule module;
        std::string error;
        journal->step("loading the module");
        const bool opened = module.open(modulePath, sets, error);
        const CheckRow* checkRow = RowTable::find(rowName);
        if (row == RowTable::loadRow)
        {
            if (!opened)
            {
                journal->record(refusedKey, error);
            }
            else
            {
                journal->record(nameKey, module.name());
                journal->record(identifierKey, module.identifier());
                journal->record(kindKey, module.kind());
                journal->record(apiKey, std::to_string(module.apiMajor()) + "." + std::to_string(module.apiMinor()));
                journal->record(contextKey, module.context().description());
            }
        }
        else if (!onward)
        {
            runOne(checkRow, rowName, isCase, caseIndex, module, opened, error, *journal);
        }
        else
        {
            // Each case after the first in a journal of its own, which its
            // done line closes: the starting process knows which case a
            // crash or a hang ended, and starts the rest again.
            const std::size_t count =
                opened && checkRow != nullptr ? checkRow->isolatedCases(module.inputs()).size() : caseIndex + 1;
            const std::string folder = std::filesystem::path(journalPath).parent_path().string();
            // When the module did not open or the row is unknown, count is caseIndex + 1: the loop
            // runs once and runOne reports why.
            for (std::size_t k = caseIndex; k < count; ++k)
            {
                // To standard output all cases share one journal; to files, the previous journal
                // gets its done line and is closed before case k's file opens.
                if (k > caseIndex && !toStdout)
                {
                    journal->done();
                    std::fclose(out);
                    out = std::fopen(RowBody::journalPath(folder, caseName(rowName, k)).c_str(), "wb");
                    if (out == nullptr)
                        return 71;
                    journal.emplace(out);
                }
                runOne(checkRow, rowName, true, k, module, opened, error, *journal);
            }
        }
        journal->step("unloading the module");
        module.close();
    }
    journal->done();
    if (!toStdout)
        std::fclose(out);
    return 0;
}
