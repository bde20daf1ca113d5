/*
 * Tells what kind of module a file is from its first bytes and compares that with the build of the
 * checker itself. of reads up to 4096 bytes and recognises ELF, with its machine and word width;
 * PE, by following the header offset the file gives; and Mach-O, by magic value. Anything else
 * stays unknown. native takes its system and processor from compiler macros. mismatch returns an
 * empty string when the file fits, or otherwise a sentence naming the first difference found.
 */
#include "ModuleFormat.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{
// Reads width bytes little-endian starting at at; bytes past the end add nothing. The bytes 0x34,
// 0x12 at 0 with width 2 give 0x1234, and a read that starts past the end gives 0.
std::uint32_t little(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < width && at + k < bytes.size(); ++k)
        value |= static_cast<std::uint32_t>(bytes[at + k]) << (8 * k);
    return value;
}

// wide only shows in the words for machines without a name.
std::string elfProcessor(unsigned machine, bool wide)
{
    switch (machine)
    {
    case 3:
        return "i386";
    case 40:
        return "arm (32-bit)";
    case 62:
        return "x86-64";
    case 183:
        return "arm64";
    default:
        return std::string("machine ") + std::to_string(machine) + (wide ? " (64-bit)" : " (32-bit)");
    }
}

std::string peProcessor(unsigned machine)
{
    switch (machine)
    {
    case 0x14c:
        return "i386";
    case 0x8664:
        return "x86-64";
    case 0xaa64:
        return "arm64";
    default:
        return "machine " + std::to_string(machine);
    }
}

// "a Linux shared object (ELF" or, plural, "Linux shared objects (ELF".
std::string systemName(ModuleFormat::System system, bool plural)
{
    switch (system)
    {
    case ModuleFormat::System::elf:
        return plural ? "Linux shared objects (ELF" : "a Linux shared object (ELF";
    case ModuleFormat::System::pe:
        return plural ? "Windows DLLs (PE" : "a Windows DLL (PE";
    case ModuleFormat::System::machO:
        return plural ? "macOS modules (Mach-O" : "a macOS module (Mach-O";
    default:
        return "no module";
    }
}

// An unknown system gives "no module" with no parenthesis. Otherwise the result reads, for
// example, "a Linux shared object (ELF, x86-64)".
std::string named(const ModuleFormat& format, bool plural)
{
    if (format.system == ModuleFormat::System::unknown)
        return "no module";
    return systemName(format.system, plural) + (format.processor.empty() ? "" : ", " + format.processor) + ")";
}
} // namespace

ModuleFormat ModuleFormat::of(const std::string& path)
{
    ModuleFormat format;
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        format.unreadable = "cannot read " + path + ": no such file, or no permission to read it";
        return format;
    }
    // gcount trims the buffer to what was read, so a short file is not judged on zero padding.
    std::vector<unsigned char> bytes(4096);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // At least 20 bytes are needed, because the machine field is read at 18 and 19.
    if (bytes.size() >= 20 && std::memcmp(bytes.data(),
                                          "\x7f"
                                          "ELF",
                                          4) == 0)
    {
        format.system = System::elf;
        // A fifth byte of 2 marks a 64-bit file.
        format.processor = elfProcessor(little(bytes, 18, 2), bytes[4] == 2);
    }
    else if (bytes.size() >= 64 && bytes[0] == 'M' && bytes[1] == 'Z')
    {
        // The PE header may lie past the first 4096 bytes, so the stream seeks to it. clear resets
        // the end-of-file state that a short first read leaves.
        const std::uint32_t header = little(bytes, 0x3c, 4);
        std::vector<unsigned char> signature(6);
        in.clear();
        in.seekg(header);
        in.read(reinterpret_cast<char*>(signature.data()), 6);
        // Only the first four of the six bytes are the signature; the last two hold the machine.
        if (in.gcount() == 6 && std::memcmp(signature.data(), "PE\0\0", 4) == 0)
        {
            format.system = System::pe;
            format.processor = peProcessor(little(signature, 4, 2));
        }
    }
    else if (bytes.size() >= 4)
    {
        const std::uint32_t magic = little(bytes, 0, 4);
        if (magic == 0xfeedfacfu || magic == 0xcffaedfeu || magic == 0xfeedfaceu || magic == 0xcefaedfeu ||
            magic == 0xbebafecau)
        {
            format.system = System::machO;
            // No processor is set, so the description names only the system.
            format.processor = "";
        }
    }
    return format;
}

ModuleFormat ModuleFormat::native()
{
    // On other processors format.processor stays empty, and mismatch then skips its processor
    // comparison.
    ModuleFormat format;
#if defined(_WIN32)
    format.system = System::pe;
#elif defined(__APPLE__)
    format.system = System::machO;
#else
    format.system = System::elf;
#endif
#if defined(__x86_64__) || defined(_M_X64)
    format.processor = "x86-64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    format.processor = "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    format.processor = "i386";
#endif
    return format;
}

std::string ModuleFormat::description() const
{
    return named(*this, false);
}

std::string ModuleFormat::mismatch(const std::string& path)
{
    const ModuleFormat file = of(path);
    // An unreadable file is reported before any other difference.
    if (!file.unreadable.empty())
        return file.unreadable;
    const ModuleFormat self = native();
    if (file.system == System::unknown)
        return path + " is not a plug-in module: it is neither a Linux shared object (ELF), a Windows DLL (PE) nor a "
                      "macOS module (Mach-O)";
    if (file.system != self.system)
    {
        std::string advice;
        if (file.system == System::pe)
            advice = ": check it with skeinfly-check.exe on Windows or under Wine";
        else if (file.system == System::elf)
            advice = ": check it with skeinfly-check on Linux";
        else
            advice = ": this checker does not run on macOS";
        // A PE file checked by a Linux x86-64 build reads "is a Windows DLL (PE, x86-64); this
        // checker loads Linux shared objects (ELF, x86-64)" followed by the advice.
        return path + " is " + file.description() + "; this checker loads " + named(self, true) + advice;
    }
    if (!self.processor.empty() && file.processor != self.processor)
        return path + " is " + file.description() + "; this checker runs on " + self.processor + " and loads " +
               self.processor + " modules only";
    // An empty string means the module fits this checker.
    return {};
}
