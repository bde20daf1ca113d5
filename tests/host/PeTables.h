// The export and import tables of a Windows module file, read from the file
// itself as the system loader reads them.
#pragma once

#include <string>
#include <vector>

struct PeTables
{
    bool valid = false;               // a PE32+ image whose tables could be read
    std::vector<std::string> exports; // names in the export directory
    std::vector<std::string> imports; // DLL names in the import directory, as written
};

PeTables readPeTables(const std::vector<char>& file);
