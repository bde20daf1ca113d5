#include "SharedRandom.h"

// Placeholder until the simulation lands.
SharedRandom& SharedRandom::instance()
{
    static SharedRandom random(1);
    return random;
}
std::uint32_t SharedRandom::nextUInt32() { return 0; }
float SharedRandom::nextFloat() { return 0.0f; }
void SharedRandom::combineSeed(std::int64_t) {}
