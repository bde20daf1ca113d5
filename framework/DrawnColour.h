// A colour group (hue, saturation, brightness) as a host's colour picker
// shows it, skeinfly-live's panel and the OBS filter's swatches alike: the
// colour the effect draws for the members, and the members that draw a
// colour picked.
#pragma once

#include <array>

class DrawnColour
{
public:
    // Red, green and blue in 0..1: the effect's conversion, then each
    // component limited to 0..1 as its particle program limits it.
    static std::array<float, 3> drawn(const std::array<float, 3>& members);

    // Hue, saturation and brightness, each in 0..1, that the effect turns
    // back into rgb (within its whole degrees of hue). Where a member has no
    // say in the colour it keeps its value from current instead: the hue of
    // a grey, the hue and saturation of black.
    static std::array<float, 3> members(const std::array<float, 3>& rgb, const std::array<float, 3>& current);
};
