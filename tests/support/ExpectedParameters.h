// Skeinfly's parameters exactly as a host reads them through plugMain:
// names cut to the 16 bytes a host receives, labels, groups, type codes,
// defaults, ranges, the elements of the option parameters and the usage and
// size of the buffer. The host tests read them from the loaded module, the
// renderer's tests from its --list.
#pragma once

#include "FFGL.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One parameter as a host sees it; rows leave out usage and elementCount where the defaults fit,
// so only option and buffer rows set them.
struct ExpectedParameter
{
    // At most 16 bytes, as a host receives it: "Color 1_saturati" is exactly 16.
    const char* name;
    const char* label; // "" shows the name
    // Group names must match the module's exactly; rows of one group need not be contiguous, as
    // Outline source shows.
    const char* group;
    FFUInt32 type;
    float defaultValue;
    float minimum;
    // Most ranges are 0 to 1; saturation and brightness rows span 0 to 2, with their default at
    // the maximum.
    float maximum;
    std::vector<std::pair<std::string, float>> elements; // option parameters only
    // The buffer row uses FF_USAGE_FFT; every other row keeps the standard usage.
    FFUInt32 usage = FF_USAGE_STANDARD;
    // Code 31: an option's choices, a buffer's values, else 1.
    FFUInt32 elementCount = 1;
};

namespace expected
{
// clang-format off
inline const std::vector<std::pair<std::string, float>> sampleChannels = {
    {"Luminance", 0.05f}, {"Red", 0.15f}, {"Green", 0.25f}, {"Blue", 0.35f},
    {"Intensity", 0.45f}, {"Hue", 0.55f}, {"Saturtation", 0.65f}, {"Alpha", 0.75f},
};
// Option values run 0 to 1 in even steps: two choices at 0 and 1, four in thirds, and the eight
// sample channels at 0.05, 0.15, and so on up to 0.75.
inline const std::vector<std::pair<std::string, float>> blendModes = {{"Alpha", 0.0f}, {"Add", 1.0f}};
// Four choices in thirds: 0, about 0.333, about 0.667 and 1.
inline const std::vector<std::pair<std::string, float>> beatUpdates = {
    {"Off", 0.0f}, {"Every bar", 1.0f / 3.0f}, {"Every beat", 2.0f / 3.0f}, {"Every half beat", 1.0f},
};

// Two choices, like the blend modes, at 0 and 1; the Outline source row gives 2 as its element
// count to match.
inline const std::vector<std::pair<std::string, float>> outlineSources = {{"Levels", 0.0f}, {"Edges", 1.0f}};

// A row's position is its parameter index: Speed is 0, Auto update 9, Num particles 5, and Outline
// source is last, 38 of 39 rows. In each option row the element count equals the size of its
// elements vector, so a new choice changes both.
inline const std::vector<ExpectedParameter> parameters = {
    {"Speed",            "",                    "Motion",          FF_TYPE_STANDARD,   0.2f,   0.0f, 1.0f, {}},
    {"Strictness",       "",                    "Motion",          FF_TYPE_STANDARD,   0.1f,   0.0f, 1.0f, {}},
    {"Wobble",           "",                    "Motion",          FF_TYPE_STANDARD,   0.1f,   0.0f, 1.0f, {}},
    {"Flyover",          "",                    "Motion",          FF_TYPE_STANDARD,   0.11f,  0.0f, 1.0f, {}},
    {"Scale",            "Particle size",       "Particles",       FF_TYPE_STANDARD,   0.35f,  0.0f, 1.0f, {}},
    {"Num particles",    "Particle count",      "Particles",       FF_TYPE_STANDARD,   0.25f,  0.0f, 1.0f, {}},
    {"Sample channel",   "Shape channel",       "Capture",         FF_TYPE_OPTION,     0.05f,  0.0f, 1.0f, sampleChannels, FF_USAGE_STANDARD, 8},
    {"Threshold",        "Shape threshold",     "Capture",         FF_TYPE_STANDARD,   0.5f,   0.0f, 1.0f, {}},
    {"Sample scale",     "Capture detail",      "Capture",         FF_TYPE_STANDARD,   0.25f,  0.0f, 1.0f, {}},
    {"Auto update",      "",                    "Capture",         FF_TYPE_BOOLEAN,    0.0f,   0.0f, 1.0f, {}},
    {"update",           "Update outlines",     "Capture",         FF_TYPE_EVENT,      0.0f,   0.0f, 1.0f, {}},
    {"Single Shape",     "Outer outlines only", "Capture",         FF_TYPE_BOOLEAN,    0.0f,   0.0f, 1.0f, {}},
    {"speedfactor",      "Speed streaks",       "Trails and glow", FF_TYPE_STANDARD,   0.02f,  0.0f, 1.0f, {}},
    {"totalFade",        "Particle opacity",    "Trails and glow", FF_TYPE_STANDARD,   1.0f,   0.0f, 1.0f, {}},
    {"Tale Size",        "Trail width",         "Trails and glow", FF_TYPE_STANDARD,   0.3f,   0.0f, 1.0f, {}},
    {"Tale",             "Trail length",        "Trails and glow", FF_TYPE_STANDARD,   0.8f,   0.0f, 1.0f, {}},
    {"Blur A",           "Glow",                "Trails and glow", FF_TYPE_STANDARD,   0.0f,   0.0f, 1.0f, {}},
    {"Blur B",           "Edge softness",       "Trails and glow", FF_TYPE_STANDARD,   0.06f,  0.0f, 1.0f, {}},
    {"Blend",            "Blend mode",          "Trails and glow", FF_TYPE_OPTION,     0.0f,   0.0f, 1.0f, blendModes, FF_USAGE_STANDARD, 2},
    {"Color 1",          "",                    "Colours",         FF_TYPE_HUE,        0.123f, 0.0f, 1.0f, {}},
    {"Color 1_saturati", "Color 1 saturation",  "Colours",         FF_TYPE_SATURATION, 2.0f,   0.0f, 2.0f, {}},
    {"Color 1_brighthn", "Color 1 brightness",  "Colours",         FF_TYPE_BRIGHTNESS, 2.0f,   0.0f, 2.0f, {}},
    {"Color 1_alpha",    "Color 1 alpha",       "Colours",         FF_TYPE_ALPHA,      1.0f,   0.0f, 1.0f, {}},
    {"Color 2",          "",                    "Colours",         FF_TYPE_HUE,        0.234f, 0.0f, 1.0f, {}},
    {"Color 2_saturati", "Color 2 saturation",  "Colours",         FF_TYPE_SATURATION, 2.0f,   0.0f, 2.0f, {}},
    {"Color 2_brighthn", "Color 2 brightness",  "Colours",         FF_TYPE_BRIGHTNESS, 2.0f,   0.0f, 2.0f, {}},
    {"Color 2_alpha",    "Color 2 alpha",       "Colours",         FF_TYPE_ALPHA,      1.0f,   0.0f, 1.0f, {}},
    {"Color 3",          "",                    "Colours",         FF_TYPE_HUE,        0.345f, 0.0f, 1.0f, {}},
    {"Color 3_saturati", "Color 3 saturation",  "Colours",         FF_TYPE_SATURATION, 2.0f,   0.0f, 2.0f, {}},
    {"Color 3_brighthn", "Color 3 brightness",  "Colours",         FF_TYPE_BRIGHTNESS, 2.0f,   0.0f, 2.0f, {}},
    {"Color 3_alpha",    "Color 3 alpha",       "Colours",         FF_TYPE_ALPHA,      1.0f,   0.0f, 1.0f, {}},
    {"Content Alpha",    "Picture brightness",  "Picture",         FF_TYPE_STANDARD,   0.25f,  0.0f, 1.0f, {}},
    // Appended: at their defaults the effect draws as it did without them.
    {"Beat update",      "",                    "Audio and beat",  FF_TYPE_OPTION,     0.0f,   0.0f, 1.0f, beatUpdates, FF_USAGE_STANDARD, 4},
    {"Beat pulse",       "",                    "Audio and beat",  FF_TYPE_STANDARD,   0.0f,   0.0f, 1.0f, {}},
    {"Audio amount",     "",                    "Audio and beat",  FF_TYPE_STANDARD,   0.0f,   0.0f, 1.0f, {}},
    {"Audio gain",       "",                    "Audio and beat",  FF_TYPE_STANDARD,   0.5f,   0.0f, 1.0f, {}},
    {"Audio smoothing",  "",                    "Audio and beat",  FF_TYPE_STANDARD,   0.5f,   0.0f, 1.0f, {}},
    {"Audio spectrum",   "",                    "Audio and beat",  FF_TYPE_BUFFER,     0.0f,   0.0f, 1.0f, {}, FF_USAGE_FFT, 64},
    // Appended to an earlier group, so that the IDs before it stay.
    {"Outline source",   "",                    "Capture",         FF_TYPE_OPTION,     0.0f,   0.0f, 1.0f, outlineSources, FF_USAGE_STANDARD, 2},
};
// clang-format on

// The index of the parameter a host finds by that name (its first 16 bytes),
// -1 when there is none.
inline int indexOf(const std::string& name)
{
    // The whole name must match a stored one exactly and the first match wins: "Color 1_saturati"
    // answers 20, while the full "Color 1_saturation" answers -1.
    for (std::size_t k = 0; k < parameters.size(); ++k)
        if (name == parameters[k].name)
            return static_cast<int>(k);
    return -1;
}
} // namespace expected
