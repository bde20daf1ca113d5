// What a row's own process runs: the module opened freshly on a debug
// context (CheckedModule), the row (its body, or one of its isolated cases),
// and its journal written to a file for the process that started it. The
// load step writes the module's identity and the context, or why the module
// cannot be checked at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class RowBody
{
public:
    // Answers the process's exit code: 0 when the row ran to its end,
    // whatever it found. row is a row's name, or caseName() of one of its
    // isolated cases.
    static int run(const std::string& row, const std::string& modulePath, const std::vector<std::string>& sets,
                   const std::string& journalPath);

    // The name a row's isolated case runs under, and back; false when the
    // name is a row's own. Cases that share a process run under the name
    // of the first with onward set: that case and every one after it, each
    // with its journal in the file journalPath() names.
    static std::string caseName(const std::string& row, std::size_t index, bool onward = false);
    static bool splitCase(const std::string& name, std::string& row, std::size_t& index, bool& onward);
    // The journal of a process that runs name, in folder.
    static std::string journalPath(const std::string& folder, const std::string& name);
    // The inputs a plug-in of a kind (as the load step records it) takes.
    static int inputsOf(const std::string& kind);

    // The records the load step writes.
    static constexpr const char* refusedKey = "refused";
    static constexpr const char* nameKey = "name";
    static constexpr const char* identifierKey = "identifier";
    static constexpr const char* kindKey = "kind";
    static constexpr const char* apiKey = "api";
    static constexpr const char* contextKey = "context";
};
