#include "DrawnColour.h"

#include "HsbColour.h"

#include <algorithm>

std::array<float, 3> DrawnColour::drawn(const std::array<float, 3>& members)
{
    return HsbColour::drawn(members[0], members[1], members[2]);
}

std::array<float, 3> DrawnColour::members(const std::array<float, 3>& rgb, const std::array<float, 3>& current)
{
    const float r = std::clamp(rgb[0], 0.0f, 1.0f);
    const float g = std::clamp(rgb[1], 0.0f, 1.0f);
    const float b = std::clamp(rgb[2], 0.0f, 1.0f);
    const float high = std::max({r, g, b});
    const float spread = high - std::min({r, g, b});
    if (high == 0.0f)
        return {current[0], current[1], 0.0f};
    if (spread == 0.0f)
        return {current[0], 0.0f, high};
    // The sixth of the circle the largest component opens, and the way
    // into it.
    float sixths = high == r ? (g - b) / spread : high == g ? 2.0f + (b - r) / spread : 4.0f + (r - g) / spread;
    if (sixths < 0.0f)
        sixths += 6.0f;
    // 6 sixths is a full turn, hue 0 again, within the range.
    const float hue = sixths / 6.0f;
    return {hue >= 1.0f ? 0.0f : hue, spread / high, high};
}
