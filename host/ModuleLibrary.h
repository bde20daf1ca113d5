// A module file opened by the system's loader, and the symbols it exports.
// Only its implementation calls the loader (dlopen in ModuleLibraryPosix.cpp),
// so that another platform's file can sit beside it; LoadedModule builds the
// FFGL view on top.
#pragma once

#include <string>

class ModuleLibrary
{
public:
    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // False with error() set to the loader's reason.
    bool open(const std::string& path);
    // Null when the module does not export the name.
    void* symbol(const char* name) const;
    // Harmless when nothing is open.
    void close();

    const std::string& error() const { return lastError; }

private:
    void* handle = nullptr;
    std::string lastError;
};
