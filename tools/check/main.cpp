// skeinfly-check: puts any FFGL 2.x plug-in through the rows of RowTable,
// each in a process of its own, and reports. See CheckOptions for the
// command line (--help prints it).
#include "CheckOptions.h"
#include "CheckReport.h"
#include "FreshMemory.h"
#include "ModuleFormat.h"
#include "ProgramInfo.h"
#include "RowBody.h"
#include "RowRunner.h"
#include "RowTable.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace
{
int refuse(const std::string& message)
{
    std::cerr << "skeinfly-check: " << message << "\n";
    return CheckExit::unusable;
}

// A module the checker cannot check, for a script that reads --json: a
// document with the reason on standard output, and the message on standard
// error.
int refuseModule(const CheckOptions& options, const std::string& message)
{
    if (options.json)
    {
        nlohmann::ordered_json document;
        document["checker"] = std::string("skeinfly-check ") + ProgramInfo::version;
        document["module"] = options.modulePath;
        document["refused"] = message;
        document["rows"] = nlohmann::ordered_json::array();
        document["exit code"] = CheckExit::unusable;
        std::cout << document.dump(2) << "\n";
    }
    return refuse(message);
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
    {
        try
        {
            return RowBody::run(options.rowProcess, options.modulePath, options.sets, options.rowJournal);
        }
        catch (const std::exception& e)
        {
            std::cerr << "skeinfly-check: an exception left the row: " << e.what() << "\n";
            return RowResult::exceptionExitCode;
        }
    }

    // A file of another kind never reaches the system's loader, whose
    // message would not say what the file is.
    const std::string mismatch = ModuleFormat::mismatch(options.modulePath);
    if (!mismatch.empty())
        return refuseModule(options, mismatch);
    RowRunner runner(options);
    std::map<std::string, std::string> identity;
    if (!runner.load(identity, error))
        return refuseModule(options, error);

    std::vector<const CheckRow*> rows;
    for (const CheckRow* row : RowTable::rows())
        if (options.rows.empty() ||
            std::find(options.rows.begin(), options.rows.end(), row->name()) != options.rows.end())
            rows.push_back(row);
    CheckReport report(options.modulePath, identity, options.strict);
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
    FreshMemory::restartWithoutThreadCaches(argv);
    try
    {
        return run(argc, argv);
    }
    catch (const std::exception& e)
    {
        return refuse(std::string("unexpected failure: ") + e.what());
    }
}
