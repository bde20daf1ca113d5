// A colour as FFGL modules give it: a hue parameter followed by saturation
// and brightness, and alpha when there is one. Hosts show each group as one
// colour picker (skeinfly-live's panel, the OBS filter's properties).
#pragma once

#include "LoadedModule.h"

#include <cstddef>
#include <vector>

class ColourGroup
{
public:
    // How many parameters from position i on form one colour: 3 or 4, and 0
    // when no group starts there.
    static std::size_t length(const std::vector<LoadedModule::Parameter>& parameters, std::size_t i);
};
