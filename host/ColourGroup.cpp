/*
 * Answers 4 when a hue, saturation, brightness run starting at i is followed by alpha, 3 without
 * alpha, else 0.
 */
#include "ColourGroup.h"

std::size_t ColourGroup::length(const std::vector<LoadedModule::Parameter>& parameters, std::size_t i)
{
    if (parameters[i].type != FF_TYPE_HUE || i + 2 >= parameters.size() ||
        parameters[i + 1].type != FF_TYPE_SATURATION || parameters[i + 2].type != FF_TYPE_BRIGHTNESS)
        return 0;
    return i + 3 < parameters.size() && parameters[i + 3].type == FF_TYPE_ALPHA ? 4 : 3;
}
