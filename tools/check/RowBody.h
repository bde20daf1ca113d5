// What a row's own process runs: the module opened freshly on a debug
// context (CheckedModule), the row, and its journal written to a file for
// the process that started it. The load step writes the module's identity
// and the context, or why the module cannot be checked at all.
#pragma once

#include <string>
#include <vector>

class RowBody
{
public:
    // Answers the process's exit code: 0 when the row ran to its end,
    // whatever it found.
    static int run(const std::string& row, const std::string& modulePath, const std::vector<std::string>& sets,
                   const std::string& journalPath);

    // The records the load step writes.
    static constexpr const char* refusedKey = "refused";
    static constexpr const char* nameKey = "name";
    static constexpr const char* identifierKey = "identifier";
    static constexpr const char* kindKey = "kind";
    static constexpr const char* apiKey = "api";
    static constexpr const char* contextKey = "context";
};
