#include "SpectrumNormaliser.h"

#include <cmath>

void SpectrumNormaliser::normalise(std::array<float, bands>& magnitudes)
{
    double sum = 0.0;
    for (float& magnitude : magnitudes)
    {
        if (!std::isfinite(magnitude) || magnitude < 0.0f)
            magnitude = 0.0f;
        sum += static_cast<double>(magnitude) * magnitude;
    }
    const auto frameLoudness = static_cast<float>(std::sqrt(sum / static_cast<double>(bands)));
    if (!std::isfinite(frameLoudness) || frameLoudness < silence)
    {
        // Squares beyond float's range: the bands are scaled as they come.
        if (!std::isfinite(frameLoudness))
            followed = 0.0f;
    }
    else if (followed == 0.0f)
        followed = frameLoudness;
    else if (frameLoudness >= followed * pauseShare)
        followed += (frameLoudness - followed) * (frameLoudness > followed ? rise : fall);
    if (followed <= 0.0f)
        return;
    const float factor = target / followed;
    for (float& magnitude : magnitudes)
        magnitude *= factor;
}
