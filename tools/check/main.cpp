// skeinfly-check: puts any FFGL 2.x plug-in through the rows of RowTable,
// each in a process of its own, and reports. See CheckOptions for the
// command line (--help prints it).
#include "CheckOptions.h"
#include "CheckReport.h"
#include "ModuleFormat.h"
#include "RowBody.h"
#include "RowRunner.h"
#include "RowTable.h"

#include <iostream>

namespace
{
int refuse(const std::string& message)
{
    std::cerr << "skeinfly-check: " << message << "\n";
    return CheckExit::unusable;
}

int run(int argc, const char* const* argv)
{
    CheckOptions options;
    std::string error;
    switch (options.parse(argc, argv, error))
    {
    case CommandLine::Outcome::run:
        break;
    case CommandLine::Outcome::done:
        return CheckExit::passed;
    case CommandLine::Outcome::invalid:
        return refuse(error + " (see --help)");
    }
    if (!options.rowProcess.empty())
        return RowBody::run(options.rowProcess, options.modulePath, options.sets, options.rowJournal);

    // A file of another kind never reaches the system's loader, whose
    // message would not say what the file is.
    const std::string mismatch = ModuleFormat::mismatch(options.modulePath);
    if (!mismatch.empty())
        return refuse(mismatch);
    RowRunner runner(options);
    std::map<std::string, std::string> identity;
    if (!runner.load(identity, error))
        return refuse(error);

    std::vector<const CheckRow*> rows;
    for (const CheckRow* row : RowTable::rows())
        if (options.rows.empty() ||
            std::find(options.rows.begin(), options.rows.end(), row->name()) != options.rows.end())
            rows.push_back(row);
    CheckReport report(options.modulePath, identity);
    if (!options.json)
        std::cout << report.header() << std::flush;
    for (const CheckRow* row : rows)
    {
        const RowResult result = runner.run(*row);
        report.add(result);
        if (!options.json)
            std::cout << report.line(result) << std::flush;
    }
    std::cout << (options.json ? report.json() : report.footer());
    return report.exitCode();
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        return run(argc, argv);
    }
    catch (const std::exception& e)
    {
        return refuse(std::string("unexpected failure: ") + e.what());
    }
}
