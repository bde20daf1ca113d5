#include "ProgramFolder.h"

#include <windows.h>

std::string ProgramFolder::path()
{
    // The same code page as the loader's LoadLibraryA in ModuleLibraryWin32.
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    const std::string file(buffer, length);
    const auto separator = file.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : file.substr(0, separator);
}
