#include "InProcessRow.h"

#include "RowBody.h"
#include "RowTable.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

RowResult InProcessRow::run(const std::string& row, const std::string& module, const std::vector<std::string>& sets)
{
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path journal =
        std::filesystem::temp_directory_path() / ("skeinfly-row-" + row + "-" + std::to_string(stamp) + ".journal");
    RowProcess::Ending ending;
    const auto begin = std::chrono::steady_clock::now();
    ending.exitCode = RowBody::run(row, module, sets, journal.string());
    ending.kind = RowProcess::Ending::Kind::exited;
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::string text;
    {
        std::ifstream in(journal, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        text = contents.str();
    }
    std::error_code ignored;
    std::filesystem::remove(journal, ignored);
    const CheckRow* checkRow = RowTable::find(row);
    return RowResult::read(row, text, ending, checkRow != nullptr && checkRow->forTheRecord(), 0.0);
}

std::string InProcessRow::describe(const RowResult& result)
{
    std::string text = result.row + ": " + RowResult::verdictName(result.verdict) + " (" + result.summary + ")";
    for (const auto& failure : result.failures)
        text += "\n  fail: " + failure;
    for (const auto& warning : result.warnings)
        text += "\n  warning: " + warning;
    for (const auto& note : result.notes)
        text += "\n  note: " + note;
    return text;
}
