/*
 * Turns a hue value, saturation and brightness into red, green and blue: the hue becomes whole
 * degrees, picks one of six 60-degree sectors, and drawn() clips each component to 0..1.
 */
#include "HsbColour.h"

#include <algorithm>
#include <cmath>
#include <limits>

int HsbColour::hueDegrees(float hueValue)
{
    const float degrees = hueValue * 360.0f;
    if (std::isnan(degrees))
        return 0;
    // Casting a float outside the int range is undefined, so both ends are mapped by hand before
    // the cast.
    if (degrees >= 2147483520.0f)
        return std::numeric_limits<int>::max();
    if (degrees <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(degrees);
}

std::array<float, 3> HsbColour::toRgb(int h, double saturation, double brightness)
{
    const double c = saturation * brightness;
    const double m = brightness - c;
    // For hue 0.5 (180 degrees), saturation 1 and brightness 1: c = 1, m = 0, fmod(3, 2) = 1, so x
    // = 1 and the 180..240 branch gives (0, 1, 1).
    const double x = c * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
    double r, g, b;
    if (h >= 0 && h < 60)
        r = c, g = x, b = 0.0;
    else if (h >= 60 && h < 120)
        r = x, g = c, b = 0.0;
    else if (h >= 120 && h < 180)
        r = 0.0, g = c, b = x;
    else if (h >= 180 && h < 240)
        r = 0.0, g = x, b = c;
    else if (h >= 240 && h < 300)
        r = x, g = 0.0, b = c;
    else
        r = c, g = 0.0, b = x;
    return {static_cast<float>(r + m), static_cast<float>(g + m), static_cast<float>(b + m)};
}

std::array<float, 3> HsbColour::drawn(float hueValue, double saturation, double brightness)
{
    std::array<float, 3> rgb = toRgb(hueDegrees(hueValue), saturation, brightness);
    for (float& component : rgb)
        component = std::clamp(component, 0.0f, 1.0f);
    return rgb;
}
