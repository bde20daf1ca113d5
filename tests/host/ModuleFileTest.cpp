// The module file itself: what it exports, what it needs and what it carries.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include "PeTables.h"
#else
#include <elf.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<char> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<char> readModule()
{
    return readFile(SKEINFLY_MODULE_PATH);
}

#if !defined(_WIN32)
std::vector<Elf64_Shdr> sectionHeaders(const std::vector<char>& file)
{
    if (file.size() < sizeof(Elf64_Ehdr))
        return {};
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    if (header.e_shoff + std::size_t{header.e_shnum} * sizeof(Elf64_Shdr) > file.size())
        return {};
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    return sections;
}

// The names the dynamic symbol table defines (what dlsym can find).
std::vector<std::string> exportedSymbols(const std::vector<char>& file)
{
    std::vector<std::string> names;
    const auto sections = sectionHeaders(file);
    for (const auto& section : sections)
    {
        if (section.sh_type != SHT_DYNSYM)
            continue;
        const auto& strings = sections[section.sh_link];
        const std::size_t count = section.sh_size / sizeof(Elf64_Sym);
        for (std::size_t i = 1; i < count; ++i)
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + section.sh_offset + i * sizeof(Elf64_Sym), sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            names.emplace_back(file.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

// The libraries the dynamic section names (DT_NEEDED): what the loader must
// find before the module can load at all.
std::vector<std::string> neededLibraries(const std::vector<char>& file)
{
    std::vector<std::string> names;
    const auto sections = sectionHeaders(file);
    for (const auto& section : sections)
    {
        if (section.sh_type != SHT_DYNAMIC)
            continue;
        const auto& strings = sections[section.sh_link];
        const std::size_t count = section.sh_size / sizeof(Elf64_Dyn);
        for (std::size_t i = 0; i < count; ++i)
        {
            Elf64_Dyn entry;
            std::memcpy(&entry, file.data() + section.sh_offset + i * sizeof(Elf64_Dyn), sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag == DT_NEEDED)
                names.emplace_back(file.data() + strings.sh_offset + entry.d_un.d_val);
        }
    }
    return names;
}
#endif
} // namespace

#if defined(_WIN32)
TEST(ModuleFile, ExportsPlugMainAlone)
{
    const PeTables tables = readPeTables(readModule());
    ASSERT_TRUE(tables.valid) << SKEINFLY_MODULE_PATH;
    EXPECT_EQ(tables.exports, std::vector<std::string>{"plugMain"});
}

// A host that cannot find a DLL the module needs shows "could not load" and
// nothing else, so the module may need only what every Windows has: the C
// and C++ runtimes, threads, OpenCV and the GL loader are all linked in.
TEST(ModuleFile, NeedsOnlyTheSystemsOwnDlls)
{
    // JUCE reaches for the network, sound and shell DLLs; all ship with Windows.
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll",  "gdi32.dll",  "opengl32.dll", "msvcrt.dll",
                                             "advapi32.dll", "shell32.dll", "ole32.dll",  "shlwapi.dll",  "version.dll",
                                             "wininet.dll",  "winmm.dll",   "ws2_32.dll", "wsock32.dll"};
    const PeTables tables = readPeTables(readModule());
    ASSERT_TRUE(tables.valid) << SKEINFLY_MODULE_PATH;
    EXPECT_FALSE(tables.imports.empty());
    for (std::string name : tables.imports)
    {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << "the module needs " << name;
    }
}

// Explorer's file properties and installers read the version resource:
// every PE file carries the project's version there.
TEST(ModuleFile, ModuleAndProgramsCarryTheProjectVersion)
{
    for (const char* path : {SKEINFLY_MODULE_PATH, SKEINFLY_RENDER_EXE_PATH, SKEINFLY_CHECK_EXE_PATH})
    {
        SCOPED_TRACE(path);
        const PeTables tables = readPeTables(readFile(path));
        ASSERT_TRUE(tables.valid);
        EXPECT_EQ(versionText(tables.fileVersion), SKEINFLY_FILE_VERSION);
        EXPECT_EQ(tables.productVersion, SKEINFLY_PROJECT_VERSION);
    }
}
#else
TEST(ModuleFile, ExportsPlugMainAlone)
{
    const auto file = readModule();
    ASSERT_GT(file.size(), 4u) << SKEINFLY_MODULE_PATH;
    ASSERT_EQ(std::memcmp(file.data(), ELFMAG, SELFMAG), 0);
    EXPECT_EQ(exportedSymbols(file), std::vector<std::string>{"plugMain"});
}

// Users copy the module into a host's plug-in folder on any distribution, where
// only glibc, the C++ runtime and the GL driver can be counted on: OpenCV,
// JUCE's libraries and the GL loader are linked in.
TEST(ModuleFile, NeedsOnlyGlibcTheCppRuntimeAndTheGLDriver)
{
#ifndef SKEINFLY_PORTABLE_MODULE
    GTEST_SKIP() << "this build links the module against the system's shared libraries "
                    "(a sanitizer build, or SKEINFLY_PORTABLE_DEPS set empty)";
#endif
    const std::vector<std::string> allowed = {"libc.so.6",       "libm.so.6",      "libdl.so.2",
                                              "libpthread.so.0", "libstdc++.so.6", "libgcc_s.so.1",
                                              "libGL.so.1",      "libEGL.so.1",    "libOpenGL.so.0"};
    const auto file = readModule();
    ASSERT_GT(file.size(), 4u) << SKEINFLY_MODULE_PATH;
    ASSERT_EQ(std::memcmp(file.data(), ELFMAG, SELFMAG), 0);
    const auto needed = neededLibraries(file);
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end()) << "no dynamic section read";
    std::vector<std::string> others;
    for (const auto& name : needed)
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            others.push_back(name);
    EXPECT_EQ(others, std::vector<std::string>{}) << "libraries the module needs beyond the allowed ones";
}
#endif

// "#version " with its space: other texts in the module (a trace header of
// OpenCV's in the Windows DLL) say "#version:".
TEST(ModuleFile, CarriesNoPlainShaderText)
{
    const auto file = readModule();
    for (const std::string needle : {"#version ", "gl_Position", "EmitVertex", "texture(", "uniform float"})
        EXPECT_EQ(std::search(file.begin(), file.end(), needle.begin(), needle.end()), file.end())
            << "found \"" << needle << "\" in the module";
}
