#include "ManPage.h"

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
    const std::string footer = app.get_footer();
    if (!footer.empty())
        page << ".SH " << escape(footerTitle) << "\n" << paragraphs(footer);
    if (!seeAlso.empty())
        page << ".SH SEE ALSO\n" << escape(seeAlso) << "\n";
    return page.str();
}
