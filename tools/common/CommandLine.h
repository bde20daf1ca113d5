// The command line of every host program, parsed by CLI11: the options the
// programs share are defined here once, with one wording and one set of
// limits; each program adds its own on app(). --help is generated, --version
// prints the project's version.
#pragma once

#include <CLI/CLI.hpp>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

class CommandLine
{
public:
    // program: the name --help and --version show; description: its first
    // line of help.
    CommandLine(const std::string& program, const std::string& description);

    CLI::App& app() { return parser; }

    // --plugin PATH: the module to load; empty keeps the default, which the
    // help names.
    void addPlugin(std::string& path, const std::string& defaultPath);
    // --size WxH, 1 to maxSize each; 0 x 0 keeps the input's size.
    void addSize(int& width, int& height, const std::string& what);
    // --preset FILE: a look saved by skeinfly-live.
    void addPreset(std::string& path);
    // --set NAME=VALUE, repeatable: a parameter by host name, label or index.
    void addSets(std::vector<std::string>& sets);
    // How a value given by name is read (ParameterValue's rule), as a footer
    // paragraph of the programs that take --set: "Values: ...".
    static const char* const valueRule;
    // --demo: the built-in demo picture.
    void addDemo(bool& demo, const std::string& what);
    // --bpm N: a tempo handed to the effect (code 38), 1 to 999.
    void addBpm(double& bpm, const std::string& what);

    enum class Outcome
    {
        run,     // go on with the parsed values
        done,    // --help or --version was printed
        invalid, // error holds one line
    };
    // --man-page (not shown by --help): prints the program's manual page,
    // made from these same definitions, and parse() answers done. summary
    // is the page's one-line NAME, footerTitle the section the footer
    // becomes; seeAlso lists related pages.
    void addManPage(const std::string& summary, const std::string& footerTitle, const std::string& seeAlso);

    // An unknown option or a stray argument is an error, as a wrong value is.
    Outcome parse(int argc, const char* const* argv, std::string& error);

    static constexpr int maxSize = 16384;

    // A check that a number lies in [low, high], with one wording whatever
    // CLI11's version: "Value 0 not in range 1 to 1000000".
    template <typename T> static CLI::Validator range(T low, T high)
    {
        std::ostringstream limits;
        limits << low << " to " << high;
        const std::string text = limits.str();
        std::ostringstream description;
        description << (std::is_integral<T>::value ? "INT" : "FLOAT") << " in [" << low << " - " << high << "]";
        return CLI::Validator(
            [low, high, text](std::string& input)
            {
                T value{};
                std::istringstream in(input);
                in >> value;
                const bool read = !in.fail() && (in >> std::ws).eof();
                return read && value >= low && value <= high ? std::string()
                                                             : "Value " + input + " not in range " + text;
            },
            description.str());
    }

private:
    CLI::App parser;
    bool manPageWanted = false;
    CLI::Option* pluginOption = nullptr;
    std::string manSummary;
    std::string manFooterTitle;
    std::string manSeeAlso;
};
