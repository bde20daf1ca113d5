// One particle's state, as ParticleSwarm shows and takes it (it keeps the
// fields in arrays of their own). Its vertex and attribute slots are the
// entries of the same index in ParticleSwarm's two slot arrays.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct Particle
{
    float variation = 0.0f;
    float phase = 0.0f;
    juce::Point<float> aimOffset;
    juce::Point<float> position;
    juce::Point<float> heading;
    float reach = 0.0f;
    float moved = 0.0f;
    float spin = 0.0f;
    float orbitAngle = 0.0f;
};
