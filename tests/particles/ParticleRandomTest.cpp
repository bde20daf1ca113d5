/*
 * Checks ParticleRandom against a small model of a 48-bit linear congruential generator. Each step
 * sets the state to state * 0x5DEECE66D + 11 modulo 2^48, and each output is bits 16 to 47 of the
 * new state. step and output mirror the generator, and stateBefore runs a step backwards so a test
 * can start just before any chosen output. Seeding, nextFloat rounding, combineSeed and
 * clock-seeded construction are all checked against that model.
 */
#include "ParticleRandom.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr std::uint64_t multiplier = 0x5DEECE66Dull;
constexpr std::uint64_t mask48 = (1ull << 48) - 1;

std::uint64_t step(std::uint64_t state)
{
    return (state * multiplier + 11) & mask48;
}
std::uint32_t output(std::uint64_t state)
{
    // Drops the low 16 bits; the mask in step has already limited the state to 48 bits, so 32
    // remain.
    return static_cast<std::uint32_t>(state >> 16);
}

// The state whose next step yields the given output (low 16 bits zero).
std::int64_t stateBefore(std::uint32_t wanted)
{
    // The multiplier is odd, so it is invertible modulo 2^64. It is its own inverse to 3 bits, and
    // each pass doubles the correct bits: six passes give 192, more than 64.
    std::uint64_t inverse = multiplier; // Newton's iteration for the inverse modulo 2^64
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - multiplier * inverse;
    const std::uint64_t next = static_cast<std::uint64_t>(wanted) << 16;
    // Undo the + 11 and then the multiply. An inverse modulo 2^64 also works modulo 2^48, so
    // masking gives the prior 48-bit state.
    return static_cast<std::int64_t>(((next - 11) * inverse) & mask48);
}
} // namespace

TEST(ParticleRandomTest, OutputsFollowThe48BitRecurrence)
{
    ParticleRandom random(1);
    EXPECT_EQ(random.nextUInt32(), 0x5DEECu); // (1 * 0x5DEECE66D + 11) >> 16

    // The state after the first output checked above.
    std::uint64_t state = step(1);
    for (int i = 0; i < 1000; ++i)
    {
        state = step(state);
        ASSERT_EQ(random.nextUInt32(), output(state)) << "output " << i + 1;
    }
    EXPECT_EQ(static_cast<std::uint64_t>(random.getState()), state);
}

TEST(ParticleRandomTest, StepsUseOnlyTheLow48BitsOfTheState)
{
    // Only bits above 48 differ from seed 1, so both generators must give the same outputs.
    ParticleRandom wide(static_cast<std::int64_t>(0x7FFF000000000001ull));
    ParticleRandom narrow(1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(wide.nextUInt32(), narrow.nextUInt32());
}

// 0xFFFFFF80 lies halfway between 2^32 - 256 and 2^32, and round-to-nearest-even picks 2^32, so
// nextFloat can return exactly 1.0.
TEST(ParticleRandomTest, NextFloatIsTheOutputRoundedToFloatTimes2ToTheMinus32)
{
    struct Case
    {
        std::uint32_t output;
        float expected;
    };
    const Case cases[] = {
        {0u, 0.0f},          {1u, 0x1p-32f},
        {0x80000000u, 0.5f}, {0xFFFFFF7Fu, 0x1.fffffep-1f}, // nearest float below 2^32
        {0xFFFFFF80u, 1.0f},                                // the tie rounds to 2^32
        {0xFFFFFFFFu, 1.0f},
    };
    for (const auto& c : cases)
    {
        ParticleRandom random(stateBefore(c.output));
        EXPECT_EQ(random.nextFloat(), c.expected) << "output " << c.output;
    }
}

TEST(ParticleRandomTest, CombineSeedTakesTwoStepsAndXorsTheirOutputsAndTheValue)
{
    constexpr std::int64_t value = 0x123456789ABCDEF;
    ParticleRandom random(1);
    random.combineSeed(value);

    const std::uint64_t first = step(1);
    const std::uint64_t second = step(first);
    // The new state is the second 48-bit state xored with the two outputs packed high then low,
    // and with the value itself.
    const std::uint64_t expected = second ^ ((static_cast<std::uint64_t>(output(first)) << 32) | output(second)) ^
                                   static_cast<std::uint64_t>(value);
    EXPECT_EQ(static_cast<std::uint64_t>(random.getState()), expected);
}

TEST(ParticleRandomTest, GeneratorsSeededFromTheClocksStartAwayFromOneAndFromEachOther)
{
    // Made within the same millisecond, side by side: the process's mixing
    // word still sets them apart.
    const ParticleRandom first;
    const ParticleRandom second;
    // A clock seed must differ from the fixed seed 1 and from another seed taken at the same
    // moment.
    EXPECT_NE(first.getState(), 1);
    EXPECT_NE(second.getState(), 1);
    EXPECT_NE(first.getState(), second.getState());
    ParticleRandom drawn;
    const float value = drawn.nextFloat();
    EXPECT_GE(value, 0.0f);
    // Upper bound inclusive, since nextFloat can round up to 1.0.
    EXPECT_LE(value, 1.0f);
}
