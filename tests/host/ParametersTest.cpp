// The 32 parameters exactly as a host reads them.
#include "ModuleTest.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
struct Expected
{
    const char* name;
    FFUInt32 type;
    float defaultValue;
};

// clang-format off
const Expected parameterTable[32] = {
    {"Speed",            FF_TYPE_STANDARD,   0.2f},
    {"Strictness",       FF_TYPE_STANDARD,   0.1f},
    {"Wobble",           FF_TYPE_STANDARD,   0.1f},
    {"Flyover",          FF_TYPE_STANDARD,   0.11f},
    {"Scale",            FF_TYPE_STANDARD,   0.35f},
    {"Num particles",    FF_TYPE_STANDARD,   0.25f},
    {"Sample channel",   FF_TYPE_OPTION,     0.05f},
    {"Threshold",        FF_TYPE_STANDARD,   0.5f},
    {"Sample scale",     FF_TYPE_STANDARD,   0.25f},
    {"Auto update",      FF_TYPE_BOOLEAN,    0.0f},
    {"update",           FF_TYPE_EVENT,      0.0f},
    {"Single Shape",     FF_TYPE_BOOLEAN,    0.0f},
    {"speedfactor",      FF_TYPE_STANDARD,   0.02f},
    {"totalFade",        FF_TYPE_STANDARD,   1.0f},
    {"Tale Size",        FF_TYPE_STANDARD,   0.3f},
    {"Tale",             FF_TYPE_STANDARD,   0.8f},
    {"Blur A",           FF_TYPE_STANDARD,   0.0f},
    {"Blur B",           FF_TYPE_STANDARD,   0.06f},
    {"Blend",            FF_TYPE_OPTION,     0.0f},
    {"Color 1",          FF_TYPE_HUE,        0.123f},
    {"Color 1_saturati", FF_TYPE_SATURATION, 2.0f},
    {"Color 1_brighthn", FF_TYPE_BRIGHTNESS, 2.0f},
    {"Color 1_alpha",    FF_TYPE_ALPHA,      1.0f},
    {"Color 2",          FF_TYPE_HUE,        0.234f},
    {"Color 2_saturati", FF_TYPE_SATURATION, 2.0f},
    {"Color 2_brighthn", FF_TYPE_BRIGHTNESS, 2.0f},
    {"Color 2_alpha",    FF_TYPE_ALPHA,      1.0f},
    {"Color 3",          FF_TYPE_HUE,        0.345f},
    {"Color 3_saturati", FF_TYPE_SATURATION, 2.0f},
    {"Color 3_brighthn", FF_TYPE_BRIGHTNESS, 2.0f},
    {"Color 3_alpha",    FF_TYPE_ALPHA,      1.0f},
    {"Content Alpha",    FF_TYPE_STANDARD,   0.25f},
};

const std::vector<std::pair<std::string, float>> sampleChannels = {
    {"Luminance", 0.05f}, {"Red", 0.15f}, {"Green", 0.25f}, {"Blue", 0.35f},
    {"Intensity", 0.45f}, {"Hue", 0.55f}, {"Saturtation", 0.65f}, {"Alpha", 0.75f},
};
const std::vector<std::pair<std::string, float>> blendModes = {{"Alpha", 0.0f}, {"Add", 1.0f}};
// clang-format on
} // namespace

TEST_F(ModuleTest, ThirtyTwoParametersAsTheHostSeesThem)
{
    const auto parameters = module().parameters();
    ASSERT_EQ(parameters.size(), 32u);
    for (FFUInt32 i = 0; i < 32; ++i)
    {
        const auto& p = parameters[i];
        const auto& e = parameterTable[i];
        EXPECT_EQ(p.name, e.name) << "parameter " << i;
        EXPECT_EQ(p.type, e.type) << e.name;
        EXPECT_EQ(p.defaultValue, e.defaultValue) << e.name;
        EXPECT_EQ(p.minimum, 0.0f) << e.name;
        EXPECT_EQ(p.maximum, 1.0f) << e.name;
        if (p.type != FF_TYPE_OPTION)
        {
            EXPECT_EQ(module().callUInt(FF_GET_NUM_PARAMETER_ELEMENTS, i), 1u) << e.name;
        }
    }
    EXPECT_EQ(parameters[6].elements, sampleChannels);
    EXPECT_EQ(parameters[18].elements, blendModes);
}
