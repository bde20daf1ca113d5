// The two keys that the effect's shader texts are stored under, and the
// byte walk that both scrambles and restores (XOR is its own inverse).
// Header-only so that the build-time scrambler uses the very same walk.
#pragma once

#include <cstdint>
#include <vector>

namespace shaderkey
{
// 32 key bytes followed by two zeros that never take part: the walk uses the
// container's size minus 2.
inline const std::vector<std::uint8_t>& keyA()
{
    static const std::vector<std::uint8_t> key = {
        0xe4, 0xda, 0x2b, 0xd1, 0x33, 0xb3, 0x3c, 0x79, 0xc8, 0x17, 0xed, 0x34, 0x97, 0xfd, 0x7d, 0xb0, 0x29,
        0x45, 0xf9, 0xfe, 0xe7, 0xc2, 0x08, 0xff, 0xdf, 0x54, 0x4c, 0xbb, 0x54, 0xb2, 0x20, 0xf3, 0x00, 0x00};
    return key;
}

inline const std::vector<std::uint8_t>& keyB()
{
    static const std::vector<std::uint8_t> key = {
        0x77, 0x73, 0xec, 0xd2, 0xe7, 0xd2, 0x85, 0x65, 0xed, 0xf7, 0x8f, 0x53, 0xa8, 0x26, 0x60, 0xce, 0xb6,
        0xd9, 0x51, 0x32, 0x2e, 0xb4, 0x86, 0x30, 0x5c, 0x8f, 0xbf, 0x9c, 0xe9, 0xc1, 0x45, 0xba, 0x00, 0x00};
    return key;
}

// Byte i of a block of the given length is combined with key byte
// (length + i) mod 32, so the same text stored at another length differs.
inline void applyKey(std::uint8_t* bytes, std::size_t count, std::int32_t length, const std::vector<std::uint8_t>& key)
{
    for (std::int32_t i = 0; static_cast<std::int64_t>(i) < static_cast<std::int64_t>(count); ++i)
    {
        const std::uint64_t k = key.size() - 2;
        // Wrapping add, as 32-bit arithmetic would, without signed overflow.
        const auto s = static_cast<std::int32_t>(static_cast<std::uint32_t>(length) + static_cast<std::uint32_t>(i));
        const auto index = static_cast<std::int32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(s)) % k);
        bytes[i] ^= key[static_cast<std::size_t>(index)];
    }
}
} // namespace shaderkey
