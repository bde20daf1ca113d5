/*
 * Reads the texts a module hands back without passing a byte limit, judges whether a host can show
 * them, and quotes them for a report; the three calls share no state and can be used in any order.
 */
#include "ModuleText.h"

#include <cstdio>

std::string ModuleText::read(const char* address, std::size_t limit, bool& terminated)
{
    terminated = false;
    std::string text;
    if (address == nullptr)
        return text;
    // With limit 16 and no zero among 16 bytes, text holds all 16 and terminated stays false;
    // address[limit] is never read.
    for (std::size_t k = 0; k < limit; ++k)
    {
        if (address[k] == '\0')
        {
            terminated = true;
            break;
        }
        text += address[k];
    }
    return text;
}

bool ModuleText::printable(const std::string& text)
{
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte < 0x20 || byte == 0x7f)
            return false;
        if (byte < 0x80)
            continue;
        // A UTF-8 sequence: a lead byte and as many continuation bytes as it
        // announces; anything else is no character a host can show.
        const std::size_t length = byte >= 0xf0 && byte < 0xf5 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
        // A lead byte below 0xc2 gives length 0 and fails; é as 0xc3 0xa9 gives length 2, 0xa9
        // matches 10xxxxxx, and k then steps past it.
        if (length == 0 || (byte >= 0xf5) || k + length > text.size())
            return false;
        for (std::size_t c = 1; c < length; ++c)
            if ((static_cast<unsigned char>(text[k + c]) & 0xc0) != 0x80)
                return false;
        k += length - 1;
    }
    return true;
}

std::string ModuleText::quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
        else
        {
            out += c;
        }
    }
    return out + "\"";
}
