/*
 * Builds skeinfly-check's command line on CommandLine's CLI::App. It then checks what the parser
 * does not: that a module is named and that each --row names a known row. rowProcessArguments
 * turns the parsed options back into the arguments for a row's own process.
 */
#include "CheckOptions.h"

#include "ParameterValue.h"
#include "RowTable.h"

#include <iostream>

namespace
{
// Lists every row with the descriptions aligned two spaces past the longest name: with names of 4
// and 10 characters, the short name is followed by 8 spaces.
std::string rowList()
{
    std::string text = "Rows:\n";
    std::size_t width = 0;
    for (const CheckRow* row : RowTable::rows())
        width = std::max(width, row->name().size());
    for (const CheckRow* row : RowTable::rows())
        text += "  " + row->name() + std::string(width + 2 - row->name().size(), ' ') + row->what() + "\n";
    return text;
}
} // namespace

CommandLine::Outcome CheckOptions::parse(int argc, const char* const* argv, std::string& error)
{
    CommandLine line("skeinfly-check",
                     "Puts an FFGL 2.x plug-in (an effect, a source or a mixer) through the habits of real hosts\n"
                     "and the promises of the FFGL contract, each row in a process of its own, and reports\n"
                     "pass, fail or warning per row with the evidence of every failure. A failure hurts a host\n"
                     "that keeps FFGL's rules; a warning is robustness beyond the contract (null records, broken\n"
                     "inputs, NaN or infinite values and times, hostile host state, long names); a note is style.");
    CLI::App& app = line.app();
    app.add_option("module", modulePath, "the FFGL module: a .so on Linux, a .dll on Windows")->type_name("MODULE");
    app.add_flag("--json", json, "the report as a JSON document, for scripts");
    app.add_flag("--strict", strict, "warnings fail their rows too (exit code 1)");
    app.add_option("--row", rows, "run only this row (repeatable; default: every row, listed below)")
        ->type_name("NAME")
        ->allow_extra_args(false);
    app.add_option("--set", sets,
                   "a value every instance starts with: a parameter by host name or index 0..n-1 and a number, "
                   "on/off or an element name, e.g. --set \"Num particles=0\" so that frames repeat (repeatable)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("--time-limit", timeLimit,
                   "seconds each row may take before it is reported hung and its process killed (default 120)")
        ->type_name("SECONDS")
        ->check(CommandLine::range(1.0, 3600.0));
    // The empty group keeps these options out of the help text.
    app.add_option("--row-process", rowProcess)->group("");
    app.add_option("--row-journal", rowJournal)->group("");
    app.footer(rowList() + "\nExit codes: 0 no row failed (warnings allowed), 1 a row failed (with --strict: or\n"
                           "warned), 2 command line, or a module that cannot be loaded or checked at all.");
    line.addManPage("check an FFGL plug-in against the habits of real hosts", "ROWS AND EXIT STATUS",
                    "skeinfly-render(1), skeinfly-live(1)");

    const CommandLine::Outcome outcome = line.parse(argc, argv, error);
    if (outcome != CommandLine::Outcome::run)
        return outcome;
    // The module is a plain option for CLI11, so a missing module is caught here and reported as
    // invalid.
    if (modulePath.empty())
    {
        error = "no module: give the FFGL module to check";
        return CommandLine::Outcome::invalid;
    }
    std::vector<std::string> names;
    for (const CheckRow* row : RowTable::rows())
        names.push_back(row->name());
    for (const auto& name : rows)
    {
        // Besides the table's rows, RowTable::loadRow is accepted, but only when rowProcess is
        // set.
        if (RowTable::find(name) != nullptr || (!rowProcess.empty() && name == RowTable::loadRow))
            continue;
        // The first unknown name ends the parse, with the nearest row name as a hint when
        // ParameterValue::closest finds one.
        const std::string near = ParameterValue::closest(name, names);
        error = "no row \"" + name + "\"" + (near.empty() ? "" : " (did you mean \"" + near + "\"?)");
        return CommandLine::Outcome::invalid;
    }
    return outcome;
}

std::vector<std::string> CheckOptions::rowProcessArguments(const std::string& row, const std::string& journalPath) const
{
    // Only the module, the row, the journal and each --set carry over; json, strict and the time
    // limit are not passed.
    std::vector<std::string> arguments = {modulePath, "--row-process", row, "--row-journal", journalPath};
    for (const auto& set : sets)
    {
        arguments.push_back("--set");
        arguments.push_back(set);
    }
    return arguments;
}
