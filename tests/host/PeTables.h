// The export and import tables and the version resource of a Windows PE
// file (a DLL or a program), read from the file itself as the system loader
// and Explorer read them.
#pragma once

#include <string>
#include <vector>

struct PeTables
{
    bool valid = false;               // a PE32+ image whose tables could be read
    std::vector<std::string> exports; // names in the export directory
    std::vector<std::string> imports; // DLL names in the import directory, as written
    // The version resource: the fixed file version as four numbers (empty
    // without one) and the "ProductVersion" text of its string table.
    std::vector<unsigned> fileVersion;
    std::string productVersion;
};

PeTables readPeTables(const std::vector<char>& file);

// "1.1.0.0" for {1, 1, 0, 0}.
std::string versionText(const std::vector<unsigned>& version);
