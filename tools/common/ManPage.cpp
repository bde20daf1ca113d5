#include "ManPage.h"

#include <cctype>
#include <sstream>

namespace
{
// troff reads a leading dot or quote as a request and a backslash as an
// escape; hyphens in option names must stay hyphens.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// One paragraph per line of the source text, none starting with a request.
std::string paragraphs(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::string out;
    while (std::getline(lines, line))
        if (!line.empty())
            out += (line[0] == '.' || line[0] == '\'' ? "\\&" : "") + escape(line) + "\n";
    return out;
}

// "Exit codes" for a footer line "Exit codes: 0 done, ...": a capitalised
// phrase of a few words and a colon opens a section; "" for any other line.
std::string heading(const std::string& line)
{
    const auto colon = line.find(':');
    if (line.empty() || line[0] < 'A' || line[0] > 'Z' || colon == std::string::npos || colon > 24)
        return "";
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(line[i])) && line[i] != ' ')
            return "";
    if (colon + 1 < line.size() && line[colon + 1] != ' ')
        return "";
    return line.substr(0, colon);
}

std::string sectionTitle(const std::string& heading)
{
    // The name manual pages give this section.
    if (heading == "Exit codes")
        return "EXIT STATUS";
    std::string upper;
    for (char c : heading)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The --help footer as sections. A line at the margin that starts with a
// heading ("Rows:", "Exit codes: ...") opens a section of that name, and
// what follows on the line begins its text; lines indented by two spaces
// are entries, each on its own ("NAME  what" becomes a tagged paragraph);
// other lines run on as one paragraph, and a blank line ends it. Text
// before any heading goes under untitled.
std::string footerSections(const std::string& footer, const std::string& untitled)
{
    std::istringstream lines(footer);
    std::string line;
    std::string out;
    bool inSection = false;
    bool inEntries = false;
    bool paragraphOpen = false;
    while (std::getline(lines, line))
    {
        if (line.empty())
        {
            paragraphOpen = false;
            continue;
        }
        if (const std::string title = heading(line); !title.empty())
        {
            out += ".SH " + escape(sectionTitle(title)) + "\n";
            inSection = true;
            inEntries = false;
            paragraphOpen = false;
            line = line.substr(title.size() + 1);
            line.erase(0, line.find_first_not_of(' '));
            if (line.empty())
                continue;
            // The text begins a paragraph of its own now, not a heading's line.
            line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        }
        else if (!inSection)
        {
            out += ".SH " + escape(untitled) + "\n";
            inSection = true;
        }
        if (line.rfind("  ", 0) == 0)
        {
            const std::string entry = line.substr(line.find_first_not_of(' '));
            const auto gap = entry.find("  ");
            if (gap == std::string::npos)
                out += std::string(inEntries ? ".br\n" : ".PP\n") + paragraphs(entry);
            else
                out += ".TP\n\\fB" + escape(entry.substr(0, gap)) + "\\fR\n" +
                       paragraphs(entry.substr(entry.find_first_not_of(' ', gap)));
            inEntries = true;
            paragraphOpen = false;
            continue;
        }
        if (inEntries || !paragraphOpen)
            out += ".PP\n";
        inEntries = false;
        paragraphOpen = true;
        out += paragraphs(line);
    }
    return out;
}

std::string optionNames(const CLI::Option& option)
{
    std::string names;
    for (const auto& s : option.get_snames())
        names += (names.empty() ? "" : ", ") + ("\\fB\\-" + escape(s) + "\\fR");
    for (const auto& l : option.get_lnames())
        names += (names.empty() ? "" : ", ") + ("\\fB\\-\\-" + escape(l) + "\\fR");
    if (option.get_type_size() != 0 && !option.get_type_name().empty())
        names += " \\fI" + escape(option.get_type_name()) + "\\fR";
    return names;
}
} // namespace

std::string ManPage::write(const CLI::App& app, const std::string& version, const std::string& summary,
                           const std::string& footerTitle, const std::string& seeAlso)
{
    const std::string name = app.get_name();
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::ostringstream page;
    page << ".TH " << escape(upper) << " 1 \"\" \"Skeinfly " << escape(version) << "\" \"User Commands\"\n"
         << ".SH NAME\n"
         << escape(name) << " \\- " << escape(summary) << "\n"
         << ".SH SYNOPSIS\n"
         << ".B " << escape(name) << "\n";
    const auto options = app.get_options([](const CLI::Option* o) { return !o->get_group().empty(); });
    for (const CLI::Option* option : options)
        if (option->get_positional())
            page << ".RI [ " << escape(option->get_type_name()) << " ]\n";
    page << ".RI [ OPTIONS ]\n"
         << ".SH DESCRIPTION\n"
         << paragraphs(app.get_description()) << ".SH OPTIONS\n";
    for (const CLI::Option* option : options)
    {
        if (option->get_lnames().empty() && option->get_snames().empty())
        {
            page << ".TP\n\\fI" << escape(option->get_type_name()) << "\\fR\n" << paragraphs(option->get_description());
            continue;
        }
        page << ".TP\n" << optionNames(*option) << "\n" << paragraphs(option->get_description());
    }
    page << footerSections(app.get_footer(), footerTitle);
    if (!seeAlso.empty())
        page << ".SH SEE ALSO\n" << escape(seeAlso) << "\n";
    return page.str();
}
