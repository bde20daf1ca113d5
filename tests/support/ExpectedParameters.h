// Skeinfly's 32 parameters exactly as a host reads them through plugMain:
// names cut to the 16 bytes a host receives, type codes, defaults, ranges
// and the elements of the option parameters. The host tests read them from
// the loaded module, the renderer's tests from its --list.
#pragma once

#include "FFGL.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ExpectedParameter
{
    const char* name;
    FFUInt32 type;
    float defaultValue;
    float minimum;
    float maximum;
    std::vector<std::pair<std::string, float>> elements; // option parameters only
};

namespace expected
{
// clang-format off
inline const std::vector<std::pair<std::string, float>> sampleChannels = {
    {"Luminance", 0.05f}, {"Red", 0.15f}, {"Green", 0.25f}, {"Blue", 0.35f},
    {"Intensity", 0.45f}, {"Hue", 0.55f}, {"Saturtation", 0.65f}, {"Alpha", 0.75f},
};
inline const std::vector<std::pair<std::string, float>> blendModes = {{"Alpha", 0.0f}, {"Add", 1.0f}};

inline const std::vector<ExpectedParameter> parameters = {
    {"Speed",            FF_TYPE_STANDARD,   0.2f,   0.0f, 1.0f, {}},
    {"Strictness",       FF_TYPE_STANDARD,   0.1f,   0.0f, 1.0f, {}},
    {"Wobble",           FF_TYPE_STANDARD,   0.1f,   0.0f, 1.0f, {}},
    {"Flyover",          FF_TYPE_STANDARD,   0.11f,  0.0f, 1.0f, {}},
    {"Scale",            FF_TYPE_STANDARD,   0.35f,  0.0f, 1.0f, {}},
    {"Num particles",    FF_TYPE_STANDARD,   0.25f,  0.0f, 1.0f, {}},
    {"Sample channel",   FF_TYPE_OPTION,     0.05f,  0.0f, 1.0f, sampleChannels},
    {"Threshold",        FF_TYPE_STANDARD,   0.5f,   0.0f, 1.0f, {}},
    {"Sample scale",     FF_TYPE_STANDARD,   0.25f,  0.0f, 1.0f, {}},
    {"Auto update",      FF_TYPE_BOOLEAN,    0.0f,   0.0f, 1.0f, {}},
    {"update",           FF_TYPE_EVENT,      0.0f,   0.0f, 1.0f, {}},
    {"Single Shape",     FF_TYPE_BOOLEAN,    0.0f,   0.0f, 1.0f, {}},
    {"speedfactor",      FF_TYPE_STANDARD,   0.02f,  0.0f, 1.0f, {}},
    {"totalFade",        FF_TYPE_STANDARD,   1.0f,   0.0f, 1.0f, {}},
    {"Tale Size",        FF_TYPE_STANDARD,   0.3f,   0.0f, 1.0f, {}},
    {"Tale",             FF_TYPE_STANDARD,   0.8f,   0.0f, 1.0f, {}},
    {"Blur A",           FF_TYPE_STANDARD,   0.0f,   0.0f, 1.0f, {}},
    {"Blur B",           FF_TYPE_STANDARD,   0.06f,  0.0f, 1.0f, {}},
    {"Blend",            FF_TYPE_OPTION,     0.0f,   0.0f, 1.0f, blendModes},
    {"Color 1",          FF_TYPE_HUE,        0.123f, 0.0f, 1.0f, {}},
    {"Color 1_saturati", FF_TYPE_SATURATION, 2.0f,   0.0f, 2.0f, {}},
    {"Color 1_brighthn", FF_TYPE_BRIGHTNESS, 2.0f,   0.0f, 2.0f, {}},
    {"Color 1_alpha",    FF_TYPE_ALPHA,      1.0f,   0.0f, 1.0f, {}},
    {"Color 2",          FF_TYPE_HUE,        0.234f, 0.0f, 1.0f, {}},
    {"Color 2_saturati", FF_TYPE_SATURATION, 2.0f,   0.0f, 2.0f, {}},
    {"Color 2_brighthn", FF_TYPE_BRIGHTNESS, 2.0f,   0.0f, 2.0f, {}},
    {"Color 2_alpha",    FF_TYPE_ALPHA,      1.0f,   0.0f, 1.0f, {}},
    {"Color 3",          FF_TYPE_HUE,        0.345f, 0.0f, 1.0f, {}},
    {"Color 3_saturati", FF_TYPE_SATURATION, 2.0f,   0.0f, 2.0f, {}},
    {"Color 3_brighthn", FF_TYPE_BRIGHTNESS, 2.0f,   0.0f, 2.0f, {}},
    {"Color 3_alpha",    FF_TYPE_ALPHA,      1.0f,   0.0f, 1.0f, {}},
    {"Content Alpha",    FF_TYPE_STANDARD,   0.25f,  0.0f, 1.0f, {}},
};
// clang-format on

// The index of the parameter a host finds by that name (its first 16 bytes),
// -1 when there is none.
inline int indexOf(const std::string& name)
{
    for (std::size_t k = 0; k < parameters.size(); ++k)
        if (name == parameters[k].name)
            return static_cast<int>(k);
    return -1;
}
} // namespace expected
