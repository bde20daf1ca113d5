/*
 * Tests the pair that hides shader text: applyKey XORs bytes with a 32-byte key from a starting
 * byte that depends on the length, and restoreText reverses it. The helper scramble passes the
 * text's own length, so restoring a block with its size gives back the text.
 */
#include "ScrambledText.h"
#include "ShaderKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> scramble(const std::string& text, const std::vector<std::uint8_t>& key)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    shaderkey::applyKey(bytes.data(), bytes.size(), static_cast<std::int32_t>(bytes.size()), key);
    return bytes;
}
} // namespace

TEST(ScrambledText, RoundTripsWithEitherKey)
{
    const std::string text = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    for (const auto* key : {&shaderkey::keyA(), &shaderkey::keyB()})
    {
        const auto block = scramble(text, *key);
        // The scrambled block must differ from the text.
        EXPECT_NE(std::string(block.begin(), block.end()), text);
        EXPECT_EQ(restoreText(block.data(), static_cast<std::int32_t>(block.size()), *key).toStdString(), text);
    }
}

TEST(ScrambledText, FirstByteMeetsTheKeyByteOfTheLength)
{
    struct Case
    {
        std::int32_t length;
        std::size_t firstKeyByte;
    };
    // Each case pairs a length with its remainder modulo 32. For example 431 = 13 × 32 + 15 starts
    // at key byte 15, and 64 starts at byte 0.
    for (const Case c : {Case{226, 2}, Case{1506, 2}, Case{431, 15}, Case{1411, 3}, Case{2498, 2}, Case{64, 0}})
    {
        // XOR with zero bytes exposes the key bytes that were used.
        std::vector<std::uint8_t> zeros(static_cast<std::size_t>(c.length), 0);
        shaderkey::applyKey(zeros.data(), zeros.size(), c.length, shaderkey::keyA());
        const auto& key = shaderkey::keyA();
        EXPECT_EQ(zeros[0], key[c.firstKeyByte]) << c.length;
        EXPECT_EQ(zeros[1], key[(c.firstKeyByte + 1) % 32]) << c.length;
        EXPECT_EQ(zeros[31], key[(c.firstKeyByte + 31) % 32]) << c.length;
        EXPECT_EQ(zeros[32], zeros[0]) << "the key repeats every 32 bytes";
    }
}

TEST(ScrambledText, TheSameTextAtAnotherLengthDiffers)
{
    const std::string text(64, 'a');
    std::vector<std::uint8_t> a(text.begin(), text.end()), b = a;
    shaderkey::applyKey(a.data(), a.size(), 64, shaderkey::keyB());
    // The same text at length 64 and at length 65 starts from different key bytes, so the output
    // differs.
    shaderkey::applyKey(b.data(), b.size(), 65, shaderkey::keyB());
    EXPECT_NE(a, b);
}

TEST(ScrambledText, KeysHave32BytesAndTwoTrailingZeros)
{
    for (const auto* key : {&shaderkey::keyA(), &shaderkey::keyB()})
    {
        // 34 bytes, but the indexing above wraps at 32, so the two trailing zeros never take part.
        ASSERT_EQ(key->size(), 34u);
        EXPECT_EQ((*key)[32], 0);
        EXPECT_EQ((*key)[33], 0);
    }
    EXPECT_NE(shaderkey::keyA(), shaderkey::keyB());
}

TEST(ScrambledText, EmptyBlockGivesAnEmptyText)
{
    // A one-byte array gives a valid pointer; the length of 0 is what counts.
    const std::uint8_t nothing[1] = {0};
    EXPECT_TRUE(restoreText(nothing, 0, shaderkey::keyA()).isEmpty());
}
