// The manual page made from a command line's definitions: the --help
// footer's headed paragraphs become sections of their own, lists stay
// lists, and no paragraph runs into the next heading.
#include "ManPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The text of a page's section up to the next one; "" when there is none.
std::string section(const std::string& page, const std::string& title)
{
    const std::string heading = ".SH " + title + "\n";
    const auto start = page.find(heading);
    if (start == std::string::npos)
        return "";
    const auto body = start + heading.size();
    const auto end = page.find("\n.SH ", body);
    return page.substr(body, end == std::string::npos ? std::string::npos : end + 1 - body);
}

struct FooterCase
{
    const char* what;
    std::string footer;
    // (section title, a part of its text) that must be found.
    std::vector<std::pair<std::string, std::string>> sections;
    // (section title, a part that must not be in it).
    std::vector<std::pair<std::string, std::string>> notIn;
};

TEST(ManPage, TheFootersHeadedParagraphsBecomeSectionsOfTheirOwn)
{
    const FooterCase cases[] = {
        {"a list, then the exit codes",
         "Rows:\n  identity  the plug-in's name\n  cost      how long each frame takes, waiting for the GPU\n"
         "\nExit codes: 0 no row failed, 1 a row failed,\n2 command line.",
         {{"ROWS", ".TP\n\\fBidentity\\fR\nthe plug\\-in's name\n"},
          {"ROWS", ".TP\n\\fBcost\\fR\nhow long each frame takes, waiting for the GPU\n"},
          {"EXIT STATUS", ".PP\n0 no row failed, 1 a row failed,\n2 command line.\n"}},
         {{"ROWS", "Exit codes"}, {"ROWS", "0 no row failed"}}},
        {"a note, keys and exit codes on consecutive lines",
         "With a video, \"Auto update\" is on.\nKeys: space pause, F full screen,\nEsc quit.\n"
         "Exit codes: 0 done, 2 command line.",
         {{"NOTES", ".PP\nWith a video, \"Auto update\" is on.\n"},
          {"KEYS", ".PP\nSpace pause, F full screen,\nEsc quit.\n"},
          {"EXIT STATUS", "0 done, 2 command line."}},
         {{"KEYS", "0 done"}, {"NOTES", "space pause"}}},
        {"a line that only looks like a heading",
         "Values: names match as spelt, then in any case;\na text such as \"a: b\" stays text.",
         {{"VALUES", ".PP\nNames match as spelt, then in any case;\na text such as \"a: b\" stays text.\n"}},
         {}},
        {"a leading dot", "Exit codes:\n.5 is no code", {{"EXIT STATUS", "\\&.5 is no code\n"}}, {}},
    };
    for (const FooterCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLI::App app("A program.", "program");
        app.footer(c.footer);
        const std::string page = ManPage::write(app, "1.0", "does things", "NOTES", "");
        for (const auto& [title, part] : c.sections)
            EXPECT_NE(section(page, title).find(part), std::string::npos) << title << ": " << part << "\n" << page;
        for (const auto& [title, part] : c.notIn)
            EXPECT_EQ(section(page, title).find(part), std::string::npos) << title << ": " << part << "\n" << page;
    }
}
} // namespace
