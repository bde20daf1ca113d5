#include "PeTables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Little-endian reads that fail softly: a broken file gives an invalid table.
class Reader
{
public:
    explicit Reader(const std::vector<char>& bytes) : file(bytes) {}

    template <typename T> bool read(std::size_t offset, T& value) const
    {
        if (offset > file.size() || file.size() - offset < sizeof(T))
            return false;
        std::memcpy(&value, file.data() + offset, sizeof(T));
        return true;
    }

    std::string text(std::size_t offset) const
    {
        std::string s;
        while (offset < file.size() && file[offset] != '\0')
            s += file[offset++];
        return s;
    }

private:
    const std::vector<char>& file;
};

struct Section
{
    std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// Where a relative virtual address lies in the file, or 0 when it lies in
// no section.
std::size_t fileOffset(const std::vector<Section>& sections, std::uint32_t rva)
{
    for (const auto& s : sections)
        if (rva >= s.virtualAddress && rva < s.virtualAddress + std::max(s.virtualSize, s.rawSize))
            return rva - s.virtualAddress + s.rawOffset;
    return 0;
}
} // namespace

PeTables readPeTables(const std::vector<char>& file)
{
    PeTables tables;
    const Reader in(file);
    std::uint16_t magic = 0;
    std::uint32_t peOffset = 0, signature = 0;
    if (!in.read(0, magic) || magic != 0x5A4D || !in.read(0x3C, peOffset) || !in.read(peOffset, signature) ||
        signature != 0x00004550)
        return tables;
    const std::size_t coff = peOffset + 4;
    std::uint16_t sectionCount = 0, optionalSize = 0, optionalMagic = 0;
    if (!in.read(coff + 2, sectionCount) || !in.read(coff + 16, optionalSize))
        return tables;
    const std::size_t optional = coff + 20;
    if (!in.read(optional, optionalMagic) || optionalMagic != 0x20B)
        return tables;

    std::vector<Section> sections(sectionCount);
    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        const std::size_t at = optional + optionalSize + i * 40;
        if (!in.read(at + 8, sections[i].virtualSize) || !in.read(at + 12, sections[i].virtualAddress) ||
            !in.read(at + 16, sections[i].rawSize) || !in.read(at + 20, sections[i].rawOffset))
            return tables;
    }

    // The data directories of a PE32+ optional header start at byte 112.
    std::uint32_t exportRva = 0, importRva = 0;
    if (!in.read(optional + 112, exportRva) || !in.read(optional + 120, importRva))
        return tables;

    if (exportRva != 0)
    {
        const std::size_t directory = fileOffset(sections, exportRva);
        std::uint32_t nameCount = 0, namesRva = 0;
        if (directory == 0 || !in.read(directory + 24, nameCount) || !in.read(directory + 32, namesRva))
            return tables;
        const std::size_t names = fileOffset(sections, namesRva);
        for (std::uint32_t i = 0; i < nameCount; ++i)
        {
            std::uint32_t nameRva = 0;
            if (!in.read(names + 4 * i, nameRva))
                return tables;
            tables.exports.push_back(in.text(fileOffset(sections, nameRva)));
        }
    }

    if (importRva != 0)
    {
        // One 20-byte descriptor per DLL, ended by an all-zero one.
        for (std::size_t at = fileOffset(sections, importRva);; at += 20)
        {
            std::uint32_t lookupRva = 0, nameRva = 0;
            if (!in.read(at, lookupRva) || !in.read(at + 12, nameRva))
                return tables;
            if (lookupRva == 0 && nameRva == 0)
                break;
            tables.imports.push_back(in.text(fileOffset(sections, nameRva)));
        }
    }
    tables.valid = true;
    return tables;
}
