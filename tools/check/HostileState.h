// What a host may leave in its context when it calls an effect, one row per
// case: pixel-store values and pixel buffers (outside the FFGL default state,
// which hosts that read frames back asynchronously leave as they are), the
// default state broken (tests, culling, masks, polygon mode, blending,
// bindings) and switches outside it that change what a draw writes.
#pragma once

#include "HostObjects.h"

#include <ostream>
#include <vector>

struct HostileState
{
    // A test-name part (letters and digits only).
    const char* id;
    // What the host leaves, in words.
    const char* what;
    // Sets it in the current context.
    void (*leave)(const HostObjects& objects);
};

// gtest names a failing row by what it leaves.
inline void PrintTo(const HostileState& state, std::ostream* out)
{
    *out << state.what;
}

const std::vector<HostileState>& hostileStates();

// What the checking host does once the plug-in has returned: puts
// everything any row leaves back to GL's initial values, with no object of
// its own bound.
void takeContextBack();
