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

// The UTF-16 text at offset (ASCII only, as version texts are) up to its
// terminating zero.
std::string wideText(const Reader& in, std::size_t offset)
{
    std::string text;
    for (std::uint16_t c = 0; in.read(offset, c) && c != 0; offset += 2)
        text += static_cast<char>(c < 128 ? c : '?');
    return text;
}

// Where the UTF-16 key text lies in [begin, end), or 0.
std::size_t findWide(const std::vector<char>& file, std::size_t begin, std::size_t end, const char* key)
{
    std::string pattern;
    for (const char* c = key; *c != '\0'; ++c)
        pattern += {*c, '\0'};
    pattern += {'\0', '\0'};
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto to = file.begin() + static_cast<std::ptrdiff_t>(std::min(end, file.size()));
    const auto at = std::search(from, to, pattern.begin(), pattern.end());
    return at == to ? 0 : static_cast<std::size_t>(at - file.begin());
}

// The version resource (type 16) through the three levels of the resource
// directory: type, name, language. Offsets inside the directory are from
// its start; the data entry holds an address.
void readVersion(const Reader& in, const std::vector<char>& file, const std::vector<Section>& sections,
                 std::uint32_t resourceRva, PeTables& tables)
{
    const std::size_t root = fileOffset(sections, resourceRva);
    if (root == 0)
        return;
    // The first entry's subdirectory, or its data entry, of a directory;
    // wantedId picks the entry with that id on the first level.
    auto entry = [&](std::size_t directory, int wantedId, std::uint32_t& target) -> bool
    {
        std::uint16_t named = 0, ids = 0;
        if (!in.read(directory + 12, named) || !in.read(directory + 14, ids))
            return false;
        for (std::size_t i = 0; i < static_cast<std::size_t>(named) + ids; ++i)
        {
            std::uint32_t id = 0;
            const std::size_t at = directory + 16 + 8 * i;
            if (!in.read(at, id) || !in.read(at + 4, target))
                return false;
            if (wantedId < 0 || id == static_cast<std::uint32_t>(wantedId))
                return true;
        }
        return false;
    };
    constexpr std::uint32_t subdirectory = 0x80000000u;
    std::uint32_t names = 0, languages = 0, data = 0;
    if (!entry(root, 16, names) || (names & subdirectory) == 0 ||
        !entry(root + (names & ~subdirectory), -1, languages) || (languages & subdirectory) == 0 ||
        !entry(root + (languages & ~subdirectory), -1, data) || (data & subdirectory) != 0)
        return;
    std::uint32_t dataRva = 0, size = 0;
    if (!in.read(root + data, dataRva) || !in.read(root + data + 4, size))
        return;
    const std::size_t begin = fileOffset(sections, dataRva);
    if (begin == 0)
        return;
    const std::size_t end = begin + size;
    // VS_FIXEDFILEINFO starts with its signature; the file version follows
    // the structure version as two 32-bit halves, most significant first.
    const char signature[] = {'\xBD', '\x04', '\xEF', '\xFE'};
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto to = file.begin() + static_cast<std::ptrdiff_t>(std::min(end, file.size()));
    const auto fixed = std::search(from, to, signature, signature + 4);
    std::uint32_t high = 0, low = 0;
    if (fixed != to && in.read(static_cast<std::size_t>(fixed - file.begin()) + 8, high) &&
        in.read(static_cast<std::size_t>(fixed - file.begin()) + 12, low))
        tables.fileVersion = {high >> 16, high & 0xFFFFu, low >> 16, low & 0xFFFFu};
    // A String's value follows its key and the padding to 32 bits.
    if (const std::size_t key = findWide(file, begin, end, "ProductVersion"); key != 0)
    {
        std::size_t value = key + 2 * (std::strlen("ProductVersion") + 1);
        value += (4 - (value - begin) % 4) % 4;
        tables.productVersion = wideText(in, value);
    }
}
} // namespace

std::string versionText(const std::vector<unsigned>& version)
{
    std::string text;
    for (std::size_t i = 0; i < version.size(); ++i)
        text += (i > 0 ? "." : "") + std::to_string(version[i]);
    return text;
}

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

    // The data directories of a PE32+ optional header start at byte 112:
    // exports, imports, resources, 8 bytes each.
    std::uint32_t exportRva = 0, importRva = 0, resourceRva = 0;
    if (!in.read(optional + 112, exportRva) || !in.read(optional + 120, importRva) ||
        !in.read(optional + 128, resourceRva))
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
    if (resourceRva != 0)
        readVersion(in, file, sections, resourceRva, tables);
    tables.valid = true;
    return tables;
}
