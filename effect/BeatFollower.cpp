/*
 * Turns phase messages into a position that only moves forward: hear counts bar wraps between
 * successive phases, and nextFrame steps from the furthest position reached to bars plus the
 * latest phase. began compares unit boundaries across that step, and pulse reads the latest phase
 * alone.
 */
#include "BeatFollower.h"

#include <algorithm>
#include <cmath>

void BeatFollower::hear(float bpm, float barPhase)
{
    if (!(std::isfinite(bpm) && bpm > 0.0f && std::isfinite(barPhase)))
        return;
    double p = static_cast<double>(barPhase) - std::floor(static_cast<double>(barPhase));
    // A tiny negative phase such as -1e-30 gives exactly 1.0 after the subtraction; it counts as
    // 0.
    if (!(p < 1.0))
        p = 0.0;
    if (!active)
    {
        // A beat heard anew starts counting where it is: nothing has begun.
        active = true;
        bars = 0;
        reached = stepFrom = stepTo = p;
    }
    else if (p < phase - 0.5)
    {
        ++bars;
    }
    else if (p > phase + 0.5)
    {
        // Back over the bar line: a correction, not a bar.
        --bars;
    }
    phase = p;
    heardSinceFrame = true;
    quietFrames = 0;
}

void BeatFollower::nextFrame()
{
    if (active && !heardSinceFrame && ++quietFrames >= framesToSilence)
        active = false;
    heardSinceFrame = false;
    if (!active)
    {
        stepFrom = stepTo = reached;
        return;
    }
    const double position = static_cast<double>(bars) + phase;
    stepFrom = reached;
    stepTo = std::max(reached, position);
    reached = stepTo;
}

bool BeatFollower::began(int unitsPerBar) const
{
    if (!active || unitsPerBar <= 0)
        return false;
    const double units = static_cast<double>(unitsPerBar);
    return std::floor(stepTo * units) > std::floor(stepFrom * units);
}

float BeatFollower::pulse() const
{
    if (!active)
        return 0.0f;
    const double beat = phase * beatsPerBar;
    const double left = 1.0 - (beat - std::floor(beat));
    return static_cast<float>(left * left * left);
}
