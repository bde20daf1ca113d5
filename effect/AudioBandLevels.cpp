/*
 * Turns host magnitudes into per-band levels: each update scales by the gain factor, caps at 1,
 * and lets falls decay from the previous level kept in level.
 */
#include "AudioBandLevels.h"

#include <algorithm>
#include <cmath>

namespace
{
float unitValue(float value, float ifNaN)
{
    return std::isnan(value) ? ifNaN : std::clamp(value, 0.0f, 1.0f);
}
} // namespace

float AudioBandLevels::gainFactor(float gain)
{
    return std::pow(100.0f, 2.0f * unitValue(gain, 0.5f) - 1.0f);
}

float AudioBandLevels::keptShare(float smoothing)
{
    return 0.95f * unitValue(smoothing, 0.0f);
}

void AudioBandLevels::update(const std::array<float, bands>& magnitudes, float gain, float smoothing)
{
    const float factor = gainFactor(gain);
    const float kept = keptShare(smoothing);
    for (std::size_t k = 0; k < bands; ++k)
    {
        const float magnitude = magnitudes[k];
        const float target = std::isfinite(magnitude) && magnitude > 0.0f ? std::min(magnitude * factor, 1.0f) : 0.0f;
        // A rise jumps straight to target; with kept 0.5, a level of 0.8 and a target of 0.2 give
        // 0.2 + 0.6 × 0.5 = 0.5.
        level[k] = target >= level[k] ? target : target + (level[k] - target) * kept;
    }
}
