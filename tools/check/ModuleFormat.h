// What a module file is, told from its first bytes: a shared object (ELF),
// a Windows DLL (PE) or a macOS bundle (Mach-O), and for which processor. A
// file the system's loader refuses is then explained in a user's words: not
// a module at all, or a module for another system or processor.
#pragma once

#include <string>

class ModuleFormat
{
public:
    enum class System
    {
        elf,
        pe,
        machO,
        unknown,
    };

    // The file's system and processor; unknown when it is none of them.
    static ModuleFormat of(const std::string& path);
    // The kind of module this program loads.
    static ModuleFormat native();

    // "" when the file is a module of this program's kind; else one
    // sentence on what it is instead and what to do.
    static std::string mismatch(const std::string& path);

    System system = System::unknown;
    // "x86-64", "i386", "arm64", ...; "" when unknown.
    std::string processor;
    // "a Windows DLL (PE, x86-64)" and the like.
    std::string description() const;
    // Set when the file cannot be read at all.
    std::string unreadable;
};
