/*
 * Cleans each band, lets the followed power move toward the frame's mean power at a rate chosen by
 * their ratio, then scales every band by target over the root of that power.
 */
#include "SpectrumNormaliser.h"

#include <cmath>

void SpectrumNormaliser::normalise(std::array<float, bands>& magnitudes)
{
    double sum = 0.0;
    for (float& magnitude : magnitudes)
    {
        if (!std::isfinite(magnitude) || magnitude < 0.0f || magnitude > loudest)
            magnitude = 0.0f;
        sum += static_cast<double>(magnitude) * magnitude;
    }
    const double framePower = sum / static_cast<double>(bands);
    const double silent = static_cast<double>(silence) * silence;
    if (framePower >= silent)
    {
        // The first audible frame sets the power outright. Otherwise, with power 0.01, a frame of
        // 0.5 exceeds 0.2 and closes a tenth of the gap, giving 0.059.
        if (power == 0.0)
            power = framePower;
        else if (framePower > power * jump)
            power += (framePower - power) * catchUp;
        else if (framePower >= power * pauseShare)
            power += (framePower - power) * follow;
    }
    if (power <= 0.0)
        return;
    // For example, power 0.25 gives a factor of 0.5 / 0.5 = 1.
    const auto factor = static_cast<float>(target / std::sqrt(power));
    for (float& magnitude : magnitudes)
        magnitude *= factor;
}

float SpectrumNormaliser::loudness() const
{
    return static_cast<float>(std::sqrt(power));
}
