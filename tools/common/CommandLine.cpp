/*
 * Defines, once, the options that several programs share on one CLI11 parser, and reduces parsing
 * to one of three outcomes. Each add function binds an option to a variable of the caller, with a
 * check that words its own error. parse then prints help, version or the manual page, or reports
 * the first left-over word; this is why the constructor lets extra words through. The manual page
 * is made from the same definitions, so the add calls must come before parse.
 */
#include "CommandLine.h"

#include "ManPage.h"
#include "ProgramInfo.h"
#include "ShippedLooks.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
// A whole number from 1 to CommandLine::maxSize.
bool parseSide(const std::string& text, int& out)
{
    // A leading digit is demanded because strtol would also take leading spaces or a sign, as in "
    // 5", "+5" or "-3".
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // errno catches a number too large for long, and end must reach the string's end, so "12px" is
    // refused.
    if (errno != 0 || *end != '\0' || value < 1 || value > CommandLine::maxSize)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    // The split is at the first x or X: "1920x1080" gives 1920 by 1080 and "640X480" gives 640 by
    // 480.
    const auto x = text.find_first_of("xX");
    return x != std::string::npos && parseSide(text.substr(0, x), width) && parseSide(text.substr(x + 1), height);
}
} // namespace

CommandLine::CommandLine(const std::string& program, const std::string& description) : parser(description, program)
{
    parser.set_version_flag("--version", program + " " + ProgramInfo::version);
    // Unknown options and stray arguments are collected and reported by
    // parse, in the words of the programs' own messages.
    parser.allow_extras();
    // One syntax on every platform: on Windows CLI11 would otherwise take
    // "/x" for an option, and an absolute path under Wine is such a word.
    parser.allow_windows_style_options(false);
    parser.get_formatter()->column_width(30);
}

void CommandLine::addPlugin(std::string& path, const std::string& defaultPath)
{
    pluginOption =
        parser.add_option("--plugin", path, "the FFGL module (default: " + defaultPath + ")")->type_name("PATH");
}

void CommandLine::addSize(int& width, int& height, const std::string& what)
{
    const std::string limits = "WIDTHxHEIGHT (1 to " + std::to_string(maxSize) + " each)";
    // parseSize only answers true or false, so the check below supplies the error text, naming the
    // limits and the text given.
    parser
        .add_option_function<std::string>(
            "--size", [&width, &height](const std::string& text) { parseSize(text, width, height); }, what)
        ->type_name("WxH")
        ->check(CLI::Validator(
            [limits](std::string& text)
            {
                int w = 0;
                int h = 0;
                return parseSize(text, w, h) ? std::string() : "wants " + limits + ", not \"" + text + "\"";
            },
            "", "size"));
}

void CommandLine::addPreset(std::string& path)
{
    parser
        .add_option("--preset", path,
                    "a look: the name of a shipped look" + ShippedLooks::listText() +
                        ", or a file saved by skeinfly-live given as a path (mine.json, ./mine); a line names the "
                        "file loaded; --set and the program's own changes override its values")
        ->type_name("FILE");
}

void CommandLine::addSets(std::vector<std::string>& sets)
{
    // With extra arguments off, each --set takes only the word after it, so "--set a=1 b=2" leaves
    // "b=2" over, and parse refuses it as a second input.
    parser
        .add_option("--set", sets,
                    "a parameter by host name, label or index 0..n-1: a number; on/off for booleans; an element "
                    "name for options, e.g. --set \"Num particles=0.8\" --set Blend=Add (repeatable; see Values)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
}

const char* const CommandLine::valueRule =
    "Values: a parameter goes by its host name, by its label (the name a host shows) or by its index.\n"
    "Names and option elements match as spelt first, then regardless of case; a spelling that fits two\n"
    "is refused. Booleans and events take on/off, true/false or yes/no (any case) or a number. An option\n"
    "takes an element's name, or a number that is an element's value. Any other number must lie within\n"
    "the range the module reports (skeinfly-render --list), whatever the module.\n";

void CommandLine::addDemo(bool& demo, const std::string& what)
{
    parser.add_flag("--demo", demo, what);
}

void CommandLine::addManPage(const std::string& summary, const std::string& footerTitle, const std::string& seeAlso)
{
    manSummary = summary;
    manFooterTitle = footerTitle;
    manSeeAlso = seeAlso;
    // The empty group keeps it out of --help and out of the page itself.
    parser.add_flag("--man-page", manPageWanted, "print the manual page")->group("");
}

void CommandLine::addBpm(double& bpm, const std::string& what)
{
    parser.add_option("--bpm", bpm, what)
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& text)
            {
                char* end = nullptr;
                // strtod also reads "inf", "nan" and exponents; isfinite refuses the first two,
                // and "1e2" passes as 100.
                const double value = std::strtod(text.c_str(), &end);
                return !text.empty() && *end == '\0' && std::isfinite(value) && value >= 1.0 && value <= 999.0
                           ? std::string()
                           : "wants a tempo from 1 to 999 beats a minute, not \"" + text + "\"";
            },
            "", "tempo"));
}

CommandLine::Outcome CommandLine::parse(int argc, const char* const* argv, std::string& error)
{
    try
    {
        // In CLI11, CallForHelp and CallForVersion are themselves ParseErrors, so they must be
        // caught before ParseError, or --help would be reported as an invalid command line;
        // parser.exit prints their text.
        parser.parse(argc, argv);
    }
    catch (const CLI::CallForHelp& e)
    {
        parser.exit(e);
        return Outcome::done;
    }
    catch (const CLI::CallForVersion& e)
    {
        parser.exit(e);
        return Outcome::done;
    }
    catch (const CLI::ParseError& e)
    {
        error = e.what();
        return Outcome::invalid;
    }
    // This is only reached after a successful parse, so --man-page together with a wrong option
    // still fails.
    if (manPageWanted)
    {
        // The page is written once, at build time: it names where the
        // module is looked for, not where the build machine had it.
        if (pluginOption != nullptr)
            pluginOption->description(std::string("the FFGL module (default: ") + ProgramInfo::moduleFile +
                                      " beside the program, else in " + ProgramInfo::installedModuleFolder +
                                      " from the program's folder)");
        std::cout << ManPage::write(parser, ProgramInfo::version, manSummary, manFooterTitle, manSeeAlso);
        return Outcome::done;
    }
    // Only the first left-over word is reported, since one line is all that error holds.
    const std::vector<std::string> extras = parser.remaining();
    if (!extras.empty())
    {
        const std::string& first = extras.front();
        // A word starting with "-" (other than "-" alone) is named as an option, cut at any "=",
        // so "--sise=3" gives "unknown option --sise"; any other word, such as a second file, is
        // one input too many.
        error = first.size() > 1 && first[0] == '-' ? "unknown option " + first.substr(0, first.find('='))
                                                    : "one input only: \"" + first + "\" is one too many";
        return Outcome::invalid;
    }
    return Outcome::run;
}
