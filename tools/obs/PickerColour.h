// A colour group's values (ColourGroup: hue, saturation, brightness and
// maybe alpha) as OBS's colour picker holds them: one integer 0xAABBGGRR.
// Each component's whole range spreads over the picker's 0 to 255, so that
// every value the module takes can be picked and the module's default shows
// as it is: Skeinfly's saturation and brightness run from 0 to 2 with 2 as
// their default, which the picker shows as full saturation and brightness.
// Without an alpha parameter the picker's alpha is opaque.
#pragma once

#include "LoadedModule.h"

#include <array>
#include <cstdint>
#include <vector>

class PickerColour
{
public:
    // hsva: the group's values in its parameters' own ranges (alpha ignored
    // for a group of three).
    static std::int64_t encode(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                               std::size_t length, const std::array<float, 4>& values);
    // The group's values for a picked colour, each within its range.
    static std::array<float, 4> decode(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                       std::size_t length, std::int64_t colour);
};
