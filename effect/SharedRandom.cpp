#include "SharedRandom.h"

// State 1, then mixed with (process-wide mixing word ^ the generator's
// address), the millisecond counter, the high-resolution ticks, their
// frequency and the wall-clock milliseconds; the mixing word then takes the
// final state so that generators made in the same millisecond still differ.
SharedRandom::SharedRandom() : random(1)
{
    random.setSeedRandomly();
}

SharedRandom& SharedRandom::instance()
{
    static SharedRandom shared;
    return shared;
}

std::uint32_t SharedRandom::nextUInt32()
{
    return static_cast<std::uint32_t>(random.nextInt());
}

float SharedRandom::nextFloat()
{
    constexpr float twoToMinus32 = 1.0f / 4294967296.0f;
    return static_cast<float>(nextUInt32()) * twoToMinus32;
}

void SharedRandom::combineSeed(std::int64_t value)
{
    random.combineSeed(value);
}
