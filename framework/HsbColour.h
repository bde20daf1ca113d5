// A colour group's hue, saturation and brightness as red, green and blue:
// the conversion the effect writes into its programs, shared with hosts
// that show the colour the effect draws.
#pragma once

#include <array>

class HsbColour
{
public:
    // A hue value (1 is a full turn) in whole degrees, cut toward zero as the
    // effect reads it. The host may send any float: NaN counts as 0 and a
    // value beyond the int range as the nearest int.
    static int hueDegrees(float hueValue);

    // Hue in degrees, saturation and brightness to red, green, blue; nothing
    // is limited, so values above 1 give components outside 0..1.
    static std::array<float, 3> toRgb(int hueDegrees, double saturation, double brightness);

    // The colour the particle program draws from a group's members (hue
    // value, saturation, brightness): the conversion, then each component
    // clipped to 0..1.
    static std::array<float, 3> drawn(float hueValue, double saturation, double brightness);
};
