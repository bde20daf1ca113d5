// One traced outline: points every 1/1000 of its length in normalised
// picture units ((0, 0) bottom left), its length, and its share of the
// particles as [start, start + weight].
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

struct ShapePath
{
    std::vector<juce::Point<float>> points;
    float length = 0.0f;
    float start = 0.0f;
    float weight = 0.0f;
};
