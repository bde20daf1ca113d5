// The module file itself: what it exports and what it carries.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<char> readModule()
{
    std::ifstream in(SKEINFLY_MODULE_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names the dynamic symbol table defines (what dlsym can find).
std::vector<std::string> exportedSymbols(const std::vector<char>& file)
{
    std::vector<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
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
} // namespace

TEST(ModuleFile, ExportsPlugMainAlone)
{
    const auto file = readModule();
    ASSERT_GT(file.size(), 4u) << SKEINFLY_MODULE_PATH;
    ASSERT_EQ(std::memcmp(file.data(), ELFMAG, SELFMAG), 0);
    EXPECT_EQ(exportedSymbols(file), std::vector<std::string>{"plugMain"});
}

TEST(ModuleFile, CarriesNoPlainShaderText)
{
    const auto file = readModule();
    for (const std::string needle : {"#version", "gl_Position", "EmitVertex", "texture(", "uniform float"})
        EXPECT_EQ(std::search(file.begin(), file.end(), needle.begin(), needle.end()), file.end())
            << "found \"" << needle << "\" in the module";
}
