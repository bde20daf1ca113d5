// The process's one pseudo-random generator: a 48-bit linear congruential
// generator seeded from the clocks on first use.
#pragma once

#include <cstdint>

class SharedRandom
{
public:
    static SharedRandom& instance();

    explicit SharedRandom(std::int64_t seed) : state(seed) {}

    // One step; bits 16 to 47 of the new state.
    std::uint32_t nextUInt32();
    // The output times 2^-32 in float: [0, 1], 1.0 itself included.
    float nextFloat();
    // Mixes a value into the state: two steps, then state ^= (a << 32 | b) ^ value.
    void combineSeed(std::int64_t value);
    std::int64_t getState() const { return state; }

private:
    std::int64_t state;
};
