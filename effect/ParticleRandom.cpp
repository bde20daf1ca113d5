/*
 * Forwards to a juce::Random, giving its output as an unsigned 32-bit value and as that value
 * scaled by 2^-32 into a float.
 */
#include "ParticleRandom.h"

ParticleRandom::ParticleRandom() : random(1)
{
    random.setSeedRandomly();
}

std::uint32_t ParticleRandom::nextUInt32()
{
    // A negative int wraps modulo 2^32, so each bit pattern maps to exactly one unsigned value.
    return static_cast<std::uint32_t>(random.nextInt());
}

float ParticleRandom::nextFloat()
{
    constexpr float twoToMinus32 = 1.0f / 4294967296.0f;
    return static_cast<float>(nextUInt32()) * twoToMinus32;
}

void ParticleRandom::combineSeed(std::int64_t value)
{
    random.combineSeed(value);
}
