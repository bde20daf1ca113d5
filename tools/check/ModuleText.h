// The texts a module answers, read the way a careful host reads them: up
// to a limit, never trusting a terminating zero to come, and judged for
// what a host can show (printable characters).
#pragma once

#include <cstddef>
#include <string>

class ModuleText
{
public:
    // The text at address, read up to limit bytes. terminated: whether a
    // zero came within them.
    static std::string read(const char* address, std::size_t limit, bool& terminated);
    // Whether the text is printable ASCII or well-formed UTF-8, with no
    // control characters.
    static bool printable(const std::string& text);
    // The text quoted for a report, control characters shown as \xNN.
    static std::string quoted(const std::string& text);
};
