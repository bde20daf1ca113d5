// A colour group's values (ColourGroup: hue, saturation, brightness and
// maybe alpha) as OBS's colour swatch holds them: one integer 0xAABBGGRR.
// The swatch shows the colour the swarm draws, through the conversion
// skeinfly-live's panel shows (DrawnColour); a picked colour becomes the
// members that draw it, as there. Alpha spreads its range over 0 to 255;
// without an alpha parameter the swatch is opaque.
//
// Scenes saved before the swatch showed the drawn colour hold a picker
// whose every component spread its whole range over 0 to 255, hue,
// saturation and value read as HSV (fromSpread).
#pragma once

#include "LoadedModule.h"

#include <array>
#include <cstdint>
#include <vector>

class PickerColour
{
public:
    // values: the group's in its parameters' own ranges (alpha ignored for a
    // group of three).
    static std::int64_t encode(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                               std::size_t length, const std::array<float, 4>& values);
    // The group's values for a picked colour; where a member has no say in
    // it (the hue of a grey) it keeps its value from current.
    static std::array<float, 4> decode(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                       std::size_t length, std::int64_t colour, const std::array<float, 4>& current);
    // A picker as it was saved the earlier way.
    static std::int64_t toSpread(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                 std::size_t length, const std::array<float, 4>& values);
    // The group's values for a picker saved the earlier way, each within
    // its range.
    static std::array<float, 4> fromSpread(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                           std::size_t length, std::int64_t colour);
};
