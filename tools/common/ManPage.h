// A program's manual page (troff, section 1), written from the same CLI11
// definitions that parse its command line and print --help, so that the
// page cannot drift from the options. The build runs each program with
// --man-page and installs what it prints.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

class ManPage
{
public:
    // summary: the one line after the name in NAME; seeAlso: other pages.
    // The --help footer becomes sections: a line that starts with a heading
    // such as "Keys:" or "Exit codes:" opens one (EXIT STATUS for the exit
    // codes), lines indented by two spaces are entries of a list, and text
    // before any heading goes under footerTitle.
    static std::string write(const CLI::App& app, const std::string& version, const std::string& summary,
                             const std::string& footerTitle, const std::string& seeAlso);
};
