// The process's one pseudo-random generator: a 48-bit linear congruential
// generator seeded from the clocks on first use. juce::Random holds the state
// and takes the steps (its recurrence and its clock seeding are exactly ours);
// only nextFloat is formed here, because juce::Random::nextFloat never reaches
// 1.0 and the particles' random values span [0, 1] with 1.0 included.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SharedRandom
{
public:
    // The process-wide generator, seeded from the clocks when first asked for.
    static SharedRandom& instance();

    // A generator whose state is seed: the same seed gives the same sequence.
    explicit SharedRandom(std::int64_t seed) : random(seed) {}

    // One step; bits 16 to 47 of the new state.
    std::uint32_t nextUInt32();
    // The output converted to the nearest float, times 2^-32: [0, 1], 1.0
    // itself included (outputs from 2^32 - 128 up round to 2^32).
    float nextFloat();
    // Mixes a value into the state: two steps with outputs a and b, then
    // state ^= ((a << 32) | b) ^ value.
    void combineSeed(std::int64_t value);
    std::int64_t getState() const { return random.getSeed(); }
    // Puts the generator at a known state, so that a run can be repeated.
    void setState(std::int64_t state) { random.setSeed(state); }

private:
    SharedRandom();

    juce::Random random;
};
