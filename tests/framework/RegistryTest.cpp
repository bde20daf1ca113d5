/*
 * Checks the parameter registry of TestEffect without any GL context. The tests cover dense ids in
 * registration order, host defaults limited to 0 to 1 for standard parameters only, option
 * elements, four-parameter colour groups with names cut to 16 bytes, and set and get behaviour.
 * They also cover input counts per plugin type, HsbColour's conversion, and destruction of an
 * effect that never saw InitGL.
 */
#include "HsbColour.h"
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The name field is a fixed array that may be filled without a terminating zero, so its length is
// bounded by the array size.
std::string hostName(const ParameterTable::ParameterInfo& info)
{
    return std::string(info.name, strnlen(info.name, sizeof info.name));
}
} // namespace

TEST(Registry, EmptyEffectAnswersZeroAndIgnoresSets)
{
    TestEffect effect;
    EXPECT_EQ(effect.GetNumParams(), 0u);
    // An unknown index still reports success and reads back as 0.
    EXPECT_EQ(effect.SetFloatParameter(0, 0.7f), FF_SUCCESS);
    EXPECT_EQ(effect.GetFloatParameter(0), 0.0f);
    EXPECT_EQ(effect.parameterCount(), 0u);
}

TEST(Registry, IdsAreDenseAndFollowRegistration)
{
    TestEffect effect;
    EXPECT_EQ(effect.addParameter("A", "a", FF_TYPE_STANDARD, 0.1f), 0);
    EXPECT_EQ(effect.addParameter("B", "", FF_TYPE_BOOLEAN, 0.0f), 1);
    EXPECT_EQ(effect.addOption("C", 0.5f, {{"x", 0.0f}, {"y", 1.0f}}), 2);
    // The colour group takes four ids, 3 to 6, so the next parameter gets 7.
    effect.addColorParameter("D", "r", "g", "b", 0.3f);
    EXPECT_EQ(effect.addParameter("E", "e", FF_TYPE_EVENT, 0.0f), 7);

    ASSERT_EQ(effect.GetNumParams(), 8u);
    for (FFUInt32 i = 0; i < 8; ++i)
        EXPECT_EQ(effect.ParamInfos()[i].ID, i);
    EXPECT_EQ(effect.parameterCount(), 8u);
    EXPECT_EQ(effect.parameterUniformNames().size(), 8u);
    // Lists the first id of each colour group.
    EXPECT_EQ(effect.colorGroups(), std::vector<int>({3}));
}

TEST(Registry, StandardDefaultIsLimitedForTheHostOnly)
{
    TestEffect effect;
    effect.addParameter("Loud", "loud", FF_TYPE_STANDARD, 1.5f);
    effect.addParameter("Quiet", "quiet", FF_TYPE_STANDARD, -0.5f);
    effect.addParameter("Flag", "flag", FF_TYPE_BOOLEAN, 1.5f);

    // The host sees 1.5 limited to 1.0, while the stored value stays 1.5 until applyHostDefaults
    // copies the limited default in.
    EXPECT_EQ(effect.FindParamInfo(0)->defaultValue, 1.0f);
    EXPECT_EQ(effect.FindParamInfo(1)->defaultValue, 0.0f);
    EXPECT_EQ(effect.FindParamInfo(2)->defaultValue, 1.5f) << "only standard parameters are limited";
    EXPECT_EQ(effect.GetFloatParameter(0), 1.5f);

    effect.applyHostDefaults();
    EXPECT_EQ(effect.GetFloatParameter(0), 1.0f);
    EXPECT_EQ(effect.GetFloatParameter(1), 0.0f);
}

TEST(Registry, OptionStartsAtZeroUntilTheHostDefaultIsApplied)
{
    TestEffect effect;
    const int id = effect.addOption("Mode", 0.05f, {{"One", 0.05f}, {"Two", 0.15f}, {"Three", 0.25f}});
    const auto* info = effect.FindParamInfo(static_cast<FFUInt32>(id));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, static_cast<FFUInt32>(FF_TYPE_OPTION));
    EXPECT_EQ(info->defaultValue, 0.05f);
    ASSERT_EQ(info->elements.size(), 3u);
    EXPECT_EQ(info->elements[1].name, "Two");
    EXPECT_EQ(info->elements[1].value, 0.15f);
    // An option feeds no uniform.
    EXPECT_EQ(effect.parameterUniformNames()[static_cast<std::size_t>(id)], "");

    // Its value starts at 0, not at the registered default.
    EXPECT_EQ(effect.GetFloatParameter(static_cast<unsigned>(id)), 0.0f);
    effect.applyHostDefaults();
    EXPECT_EQ(effect.GetFloatParameter(static_cast<unsigned>(id)), 0.05f);
}

TEST(Registry, OnlyAnOptionRecordCarriesTheElementsOfItsRow)
{
    TestEffect effect;
    effect.addOption("Mode", 0.0f, {{"a", 0.0f}, {"b", 1.0f}});
    effect.addParameter("Level", "level", FF_TYPE_STANDARD, 0.5f);
    const auto& option = effect.FindParamInfo(0)->elements;
    ASSERT_EQ(option.size(), 2u);
    EXPECT_EQ(option[0].name, "a");
    EXPECT_EQ(option[1].name, "b");
    EXPECT_EQ(option[1].value, 1.0f);
    const auto& standard = effect.FindParamInfo(1)->elements;
    ASSERT_EQ(standard.size(), 1u) << "every other type has one empty element";
    EXPECT_EQ(standard[0].name, "");
    EXPECT_EQ(standard[0].value, 0.0f);
    // Id 2 is past the two registered parameters.
    EXPECT_EQ(effect.FindParamInfo(2), nullptr);
}

TEST(Registry, ColourGroupIsFourParametersWithNamesCutTo16Bytes)
{
    TestEffect effect;
    effect.addColorParameter("Color 1", "c1r", "c1g", "c1b", 0.123f);

    struct Expected
    {
        const char* name;
        FFUInt32 type;
        float defaultValue;
        const char* uniform;
    };
    // Saturation and brightness default to 2.0 and alpha to 1.0. Each suffixed name is cut to
    // exactly 16 bytes, and alpha feeds no uniform.
    const Expected expected[] = {
        {"Color 1", FF_TYPE_HUE, 0.123f, "c1r"},
        {"Color 1_saturati", FF_TYPE_SATURATION, 2.0f, "c1g"},
        {"Color 1_brighthn", FF_TYPE_BRIGHTNESS, 2.0f, "c1b"},
        {"Color 1_alpha", FF_TYPE_ALPHA, 1.0f, ""},
    };
    ASSERT_EQ(effect.GetNumParams(), 4u);
    for (FFUInt32 i = 0; i < 4; ++i)
    {
        const auto& info = *effect.FindParamInfo(i);
        EXPECT_EQ(hostName(info), expected[i].name);
        EXPECT_EQ(info.type, expected[i].type);
        EXPECT_EQ(info.defaultValue, expected[i].defaultValue);
        EXPECT_EQ(effect.GetFloatParameter(i), expected[i].defaultValue);
        EXPECT_EQ(effect.parameterUniformNames()[i], expected[i].uniform);
    }
    // A 16-byte name fills the field without a terminating zero.
    EXPECT_EQ(std::memcmp(effect.FindParamInfo(1)->name, "Color 1_saturati", 16), 0);
}

// A host reads back every finite value it sent, whatever the range it was
// told; a value that is no finite number, or an unknown index, changes
// nothing and still succeeds.
TEST(Registry, SetAndGetKeepEveryFiniteValueAsSentForKnownIndicesOnly)
{
    TestEffect effect;
    effect.addParameter("A", "a", FF_TYPE_BOOLEAN, 0.0f);
    effect.addParameter("B", "b", FF_TYPE_STANDARD, 0.5f);
    // Saturation is registered with an extra argument of 2.0, giving a range that reaches 2.
    effect.addParameter("C", "c", FF_TYPE_SATURATION, 2.0f, 2.0f);

    struct Case
    {
        unsigned int index;
        float sent;
        float readBack;
        const char* why;
    };
    // clang-format off
    const Case cases[] = {
        {0, 7.5f,                 7.5f,  "a boolean above its range"},
        {1, -3.0f,                -3.0f, "a standard value below its range"},
        {2, 1.75f,                1.75f, "inside a range that reaches 2"},
        {2, 1e30f,                1e30f, "far above its range"},
        {1, std::nanf(""),        -3.0f, "NaN leaves the value as it was"},
        {1, INFINITY,             -3.0f, "an infinity leaves the value as it was"},
        {1, -INFINITY,            -3.0f, "an infinity leaves the value as it was"},
        {3, 3.0f,                 0.0f,  "an unknown index stores nothing"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        // Every set succeeds, whether it stores a value or not.
        EXPECT_EQ(effect.SetFloatParameter(c.index, c.sent), FF_SUCCESS) << c.why;
        EXPECT_EQ(effect.GetFloatParameter(c.index), c.readBack) << c.why;
    }
}

TEST(Registry, PluginTypeSetsInputCounts)
{
    struct Case
    {
        FFInt32 type;
        FFInt32 inputs;
        bool usesInput;
    };
    // Type 7 is not a known plugin type and gets no inputs, as a source does; an effect gets 1
    // input and a mixer 2.
    for (const Case c :
         {Case{FF_EFFECT, 1, true}, Case{FF_MIXER, 2, true}, Case{FF_SOURCE, 0, false}, Case{7, 0, false}})
    {
        TestEffect effect(c.type);
        EXPECT_EQ(effect.GetMinInputs(), c.inputs) << c.type;
        EXPECT_EQ(effect.GetMaxInputs(), c.inputs) << c.type;
        EXPECT_EQ(effect.usesInputTexture(), c.usesInput) << c.type;
        EXPECT_TRUE(effect.SupportsTime());
        EXPECT_FALSE(effect.IsConnected());
        EXPECT_EQ(effect.GetTempo(), 120.0f);
    }
}

TEST(HsbToRgb, WorkedValues)
{
    struct Case
    {
        float hueValue;
        double saturation, brightness;
        float r, g, b;
    };
    // Degrees are the hue value times 360, truncated. For example 0.123 × 360 = 44.28 gives 44,
    // and the expected green 0.7333 is 44/60. With saturation and brightness 2, blue reaches -2
    // because nothing is clamped.
    const Case cases[] = {
        {0.123f, 1.0, 1.0, 1.0f, 0.7333f, 0.0f},
        {0.123f, 2.0, 2.0, 2.0f, 0.9333f, -2.0f}, // the registered defaults: nothing is limited
        {0.5f, 1.0, 1.0, 0.0f, 1.0f, 1.0f},
        {1.0f, 1.0, 1.0, 1.0f, 0.0f, 0.0f}, // 360 degrees falls in the last sector: red again
        {0.0f, 1.0, 1.0, 1.0f, 0.0f, 0.0f},
        {0.5f, 0.5, 1.0, 0.5f, 1.0f, 1.0f},
        {0.9999f, 1.0, 1.0, 1.0f, 0.0f, 0.0167f}, // 359 degrees
        {0.3f, 0.0, 0.6, 0.6f, 0.6f, 0.6f},       // no saturation: grey at the brightness
        {0.7f, 0.0, 0.2, 0.2f, 0.2f, 0.2f},
    };
    for (const auto& c : cases)
    {
        // The cast truncates toward zero, as the expected values assume.
        const auto rgb = HsbColour::toRgb(static_cast<int>(c.hueValue * 360.0f), c.saturation, c.brightness);
        EXPECT_NEAR(rgb[0], c.r, 1e-4) << c.hueValue << " " << c.saturation << " " << c.brightness;
        EXPECT_NEAR(rgb[1], c.g, 1e-4) << c.hueValue << " " << c.saturation << " " << c.brightness;
        EXPECT_NEAR(rgb[2], c.b, 1e-4) << c.hueValue << " " << c.saturation << " " << c.brightness;
    }
    // 0.9999 × 360 = 359.964 truncates to 359, and the expected blue 0.0167 is about 1/60.
    EXPECT_EQ(static_cast<int>(0.9999f * 360.0f), 359);
    // Negative hues fall in the last row.
    const auto negative = HsbColour::toRgb(-30, 1.0, 1.0);
    EXPECT_EQ(negative[0], 1.0f);
    EXPECT_EQ(negative[1], 0.0f);
}

TEST(PluginLifecycle, DestroyedWithoutInitGLNeedsNoContext)
{
    // The prototype instance lives and dies without a GL context; any GL call
    // here would abort in the GL dispatcher with no context current.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must reach exit(0). Any GL call made with no context aborts it, and the test then
    // fails.
    EXPECT_EXIT(
        {
            {
                TestEffect effect;
                effect.addParameter("A", "a", FF_TYPE_STANDARD, 0.5f);
                effect.setShaderSources("v", "f");
                effect.DeInitGL();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
