#include "RowBody.h"

#include "CheckedModule.h"
#include "RowJournal.h"
#include "RowProcess.h"
#include "RowTable.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr char caseMark = '#';
} // namespace

std::string RowBody::caseName(const std::string& row, std::size_t index)
{
    return row + caseMark + std::to_string(index);
}

bool RowBody::splitCase(const std::string& name, std::string& row, std::size_t& index)
{
    const auto mark = name.find(caseMark);
    if (mark == std::string::npos || mark + 1 == name.size())
        return false;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(name.c_str() + mark + 1, &end, 10);
    if (end == nullptr || *end != '\0')
        return false;
    row = name.substr(0, mark);
    index = static_cast<std::size_t>(number);
    return true;
}

int RowBody::inputsOf(const std::string& kind)
{
    return kind == "source" ? 0 : kind == "mixer" ? 2 : 1;
}

int RowBody::run(const std::string& row, const std::string& modulePath, const std::vector<std::string>& sets,
                 const std::string& journalPath)
{
    RowProcess::enterRow();
    std::FILE* out = journalPath == "-" ? stdout : std::fopen(journalPath.c_str(), "wb");
    if (out == nullptr)
        return 71;
    RowJournal journal(out);
    {
        CheckedModule module;
        std::string error;
        std::string caseRow;
        std::size_t caseIndex = 0;
        const bool isCase = splitCase(row, caseRow, caseIndex);
        journal.step("loading the module");
        if (!module.open(modulePath, sets, error))
        {
            if (row == RowTable::loadRow)
                journal.record(refusedKey, error);
            else
                journal.fail("the module could not be opened for the row: " + error);
        }
        else if (row == RowTable::loadRow)
        {
            journal.record(nameKey, module.name());
            journal.record(identifierKey, module.identifier());
            journal.record(kindKey, module.kind());
            journal.record(apiKey, std::to_string(module.apiMajor()) + "." + std::to_string(module.apiMinor()));
            journal.record(contextKey, module.context().description());
        }
        else if (const CheckRow* checkRow = RowTable::find(isCase ? caseRow : row))
        {
            if (!isCase)
                checkRow->run(module, journal);
            else if (caseIndex < checkRow->isolatedCases(module.inputs()).size())
                checkRow->runCase(caseIndex, module, journal);
            else
                journal.fail("no case " + std::to_string(caseIndex) + " in row " + caseRow);
        }
        else
        {
            journal.fail("no row " + row);
        }
        journal.step("unloading the module");
        module.close();
    }
    journal.done();
    if (out != stdout)
        std::fclose(out);
    return 0;
}
