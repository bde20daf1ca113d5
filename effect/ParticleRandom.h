// The pseudo-random generator of one particle swarm: a 48-bit linear
// congruential generator. juce::Random holds the state and takes the steps
// (its recurrence and its clock seeding are exactly ours); only nextFloat is
// formed here, because juce::Random::nextFloat never reaches 1.0 and the
// particles' random values span [0, 1] with 1.0 included.
//
// Each swarm owns one: instances that a host renders on several threads at
// once must not step one generator together (a data race, and each swarm's
// respawns would depend on the others').
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class ParticleRandom
{
public:
    // Seeded from the clocks: state 1, then mixed with (a process-wide mixing
    // word ^ this generator's address), the millisecond counter, the
    // high-resolution ticks, their frequency and the wall-clock milliseconds;
    // the mixing word (atomic) then takes the final state, so that
    // generators made in the same millisecond still differ.
    ParticleRandom();
    // A generator whose state is seed: the same seed gives the same sequence.
    explicit ParticleRandom(std::int64_t seed) : random(seed) {}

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
    juce::Random random;
};
