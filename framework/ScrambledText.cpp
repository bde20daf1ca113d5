/*
 * Copies the block, applies the key to the copy so the caller's bytes stay untouched, and reads
 * the result as UTF-8.
 */
#include "ScrambledText.h"

#include "ShaderKey.h"

juce::String restoreText(const std::uint8_t* block, std::int32_t length, const std::vector<std::uint8_t>& key)
{
    if (length <= 0 || block == nullptr)
        return {};
    std::vector<std::uint8_t> bytes(block, block + length);
    shaderkey::applyKey(bytes.data(), bytes.size(), length, key);
    return juce::String::fromUTF8(reinterpret_cast<const char*>(bytes.data()), length);
}
