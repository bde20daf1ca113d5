/*
 * Turns bytes into standard Base64 text, three bytes to four characters padded with '=', and back
 * by collecting six bits per character and emitting each whole byte.
 */
#include "Base64.h"

namespace
{
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Index of c in alphabet, or -1 for any other character, which ends decoding.
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string Base64::encode(const std::vector<unsigned char>& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        const std::size_t left = bytes.size() - i;
        // Packs up to three bytes into 24 bits, absent ones as zero; one byte left gives two
        // characters and "==".
        const unsigned value = bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        text += alphabet[value >> 18 & 63];
        text += alphabet[value >> 12 & 63];
        text += left > 1 ? alphabet[value >> 6 & 63] : '=';
        text += left > 2 ? alphabet[value & 63] : '=';
    }
    return text;
}

std::vector<unsigned char> Base64::decode(const std::string& text)
{
    std::vector<unsigned char> bytes;
    unsigned value = 0;
    int bits = 0;
    for (char c : text)
    {
        const int v = valueOf(c);
        if (v < 0)
            break;
        value = value << 6 | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8)
        {
            // The 0, 2 or 4 leftover bits stay below the byte taken; the 0xff mask drops the older
            // ones.
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>(value >> bits & 0xff));
        }
    }
    return bytes;
}
