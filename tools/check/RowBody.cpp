#include "RowBody.h"

#include "CheckedModule.h"
#include "RowJournal.h"
#include "RowProcess.h"
#include "RowTable.h"

#include <cstdio>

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
        else if (const CheckRow* checkRow = RowTable::find(row))
        {
            checkRow->run(module, journal);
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
