// The one rule for names and values, on a table that holds the habits of
// real modules: labels beside host names, names that differ only in case,
// an option whose elements are named "1" to "5" under a range of 0 to 1, a
// range of 0 to 0.2 with a default outside it, a name cut at 16 bytes.
#include "ParameterValue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
LoadedModule::Parameter parameter(const std::string& name, const std::string& label, FFUInt32 type,
                                  float defaultValue = 0.0f, float minimum = 0.0f, float maximum = 1.0f,
                                  std::vector<std::pair<std::string, float>> elements = {})
{
    LoadedModule::Parameter p;
    p.name = name;
    p.label = label;
    p.type = type;
    p.defaultValue = defaultValue;
    p.minimum = minimum;
    p.maximum = maximum;
    p.elements = std::move(elements);
    return p;
}

std::vector<LoadedModule::Parameter> table()
{
    std::vector<LoadedModule::Parameter> t = {
        parameter("Speed", "", FF_TYPE_STANDARD, 0.5f, 0.0f, 0.2f),
        parameter("speedfactor", "Speed streaks", FF_TYPE_STANDARD),
        parameter("Num particles", "Particle count", FF_TYPE_STANDARD, 0.25f),
        parameter("Blend", "Blend mode", FF_TYPE_OPTION, 0.0f, 0.0f, 1.0f, {{"Alpha", 0.0f}, {"Add", 1.0f}}),
        parameter("Mode", "", FF_TYPE_OPTION, 0.0f, 0.0f, 1.0f,
                  {{"1", 0.0f}, {"2", 1.0f}, {"3", 2.0f}, {"4", 3.0f}, {"5", 4.0f}}),
        parameter("Shape", "", FF_TYPE_OPTION, 0.0f, 0.0f, 1.0f, {{"Dot", 0.0f}, {"DOT", 1.0f}}),
        parameter("Auto update", "", FF_TYPE_BOOLEAN),
        parameter("update", "Update outlines", FF_TYPE_EVENT),
        parameter("Level", "", FF_TYPE_STANDARD),
        parameter("LEVEL", "", FF_TYPE_STANDARD),
        parameter("Color 1_saturati", "Color 1 saturation", FF_TYPE_SATURATION, 2.0f, 0.0f, 2.0f),
        parameter("Caption", "", FF_TYPE_TEXT),
    };
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i].index = static_cast<FFUInt32>(i);
    return t;
}

struct Spelling
{
    const char* what;
    std::string name;
    std::string value;
    bool accepted;
    // Accepted: the host name found and the value read; refused: a part of
    // the message.
    std::string hostName;
    float wanted;
    std::string messagePart;
};

// A failure names the case, not its bytes.
void PrintTo(const Spelling& c, std::ostream* out)
{
    *out << c.what;
}

std::string caseName(const ::testing::TestParamInfo<Spelling>& info)
{
    std::string name;
    for (const char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

class Spellings : public ::testing::TestWithParam<Spelling>
{
};

// As --set NAME=VALUE reads it: the parameter by name or index, then the
// value against it.
TEST_P(Spellings, AreAcceptedOrRefusedByOneRule)
{
    const Spelling& c = GetParam();
    const auto parameters = table();
    std::string error;
    float value = -1.0f;
    const LoadedModule::Parameter* p = ParameterValue::find(parameters, c.name, true, error);
    const bool accepted = p != nullptr && ParameterValue::parse(*p, c.value, value, error);
    ASSERT_EQ(accepted, c.accepted) << error;
    if (accepted)
    {
        EXPECT_EQ(p->name, c.hostName);
        EXPECT_EQ(value, c.wanted);
    }
    else
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
}

const Spelling spellings[] = {
    // Names: the host name or the label, as spelt or in any case.
    {"host name", "Num particles", "0.5", true, "Num particles", 0.5f, ""},
    {"label", "Particle count", "0.5", true, "Num particles", 0.5f, ""},
    {"host name in another case", "NUM PARTICLES", "0.5", true, "Num particles", 0.5f, ""},
    {"label in another case", "particle count", "0.5", true, "Num particles", 0.5f, ""},
    {"label of an event", "Update outlines", "on", true, "update", 1.0f, ""},
    {"host name before a label that begins alike", "speed", "0.1", true, "Speed", 0.1f, ""},
    {"label beside the host name", "Speed streaks", "0.3", true, "speedfactor", 0.3f, ""},
    {"exact spelling among names that differ in case", "LEVEL", "0.3", true, "LEVEL", 0.3f, ""},
    {"a spelling two names fit in any case", "level", "0.3", false, "", 0.0f, "fits the parameters \"Level\""},
    {"name cut at 16 bytes given whole", "Color 1_saturation", "1.5", true, "Color 1_saturati", 1.5f, ""},
    {"label of a cut name", "Color 1 saturation", "1.5", true, "Color 1_saturati", 1.5f, ""},
    {"index", "2", "0.5", true, "Num particles", 0.5f, ""},
    {"misspelt label", "Particle cuont", "0.5", false, "", 0.0f, "did you mean \"Particle count\"?"},
    {"miss lists labels", "Nothing like it", "0.5", false, "", 0.0f, "\"Num particles\" (shown as \"Particle count\")"},
    // Booleans and events: the words in any case, or a number.
    {"boolean on", "Auto update", "on", true, "Auto update", 1.0f, ""},
    {"boolean YES", "Auto update", "YES", true, "Auto update", 1.0f, ""},
    {"boolean True", "Auto update", "True", true, "Auto update", 1.0f, ""},
    {"boolean Off", "Auto update", "Off", true, "Auto update", 0.0f, ""},
    {"boolean 1", "Auto update", "1", true, "Auto update", 1.0f, ""},
    {"boolean 0", "Auto update", "0", true, "Auto update", 0.0f, ""},
    {"boolean word unknown", "Auto update", "maybe", false, "", 0.0f, "is not a number nor on/off"},
    {"boolean number out of range", "Auto update", "2", false, "", 0.0f, "out of its range 0 to 1"},
    // Option elements: names first, as spelt or in any case; numbers are
    // element values.
    {"element", "Blend", "Add", true, "Blend", 1.0f, ""},
    {"element in another case", "Blend", "add", true, "Blend", 1.0f, ""},
    {"element misspelt", "Blend", "Ad", false, "", 0.0f, "did you mean \"Add\"?"},
    {"element value", "Blend", "1", true, "Blend", 1.0f, ""},
    {"element named 5", "Mode", "5", true, "Mode", 4.0f, ""},
    {"element named 1", "Mode", "1", true, "Mode", 0.0f, ""},
    {"number that names no element is a value", "Mode", "4.0", true, "Mode", 4.0f, ""},
    {"number that is no element value", "Mode", "0.5", false, "", 0.0f, "is no element's value"},
    {"element values listed", "Mode", "7", false, "", 0.0f, "\"5\" = 4"},
    {"exact element among elements that differ in case", "Shape", "DOT", true, "Shape", 1.0f, ""},
    {"element two fit in any case", "Shape", "dot", false, "", 0.0f, "fits the elements \"Dot\", \"DOT\""},
    // Numbers: within the reported range, for every module.
    {"number inside a narrow range", "Speed", "0.2", true, "Speed", 0.2f, ""},
    {"number above a narrow range", "speed", "0.5", false, "", 0.0f, "\"Speed\" = 0.5 is out of its range 0 to 0.2"},
    {"number below the range", "Speed", "-0.1", false, "", 0.0f, "out of its range 0 to 0.2"},
    {"not finite", "Speed", "nan", false, "", 0.0f, "out of its range"},
    {"not a number", "Speed", "fast", false, "", 0.0f, "\"fast\" is not a number"},
    {"range above 1", "Color 1_saturati", "2", true, "Color 1_saturati", 2.0f, ""},
    {"text parameter", "Caption", "1", false, "", 0.0f, "takes no number"},
};
INSTANTIATE_TEST_SUITE_P(ParameterValue, Spellings, ::testing::ValuesIn(spellings), caseName);

TEST(ParameterValue, ALabelCountsOnlyOnceItIsRead)
{
    auto parameters = table();
    for (auto& p : parameters)
        p.label.reset();
    std::string error;
    EXPECT_EQ(ParameterValue::find(parameters, "Particle count", true, error), nullptr);
    EXPECT_NE(ParameterValue::find(parameters, "Num particles", true, error), nullptr) << error;
}

TEST(ParameterValue, TheModulesOwnDefaultIsKnownWhereTheRangeRefusesIt)
{
    const auto parameters = table();
    std::string error;
    // "Speed" reports 0 to 0.2 and a default of 0.5: a user cannot type it,
    // a host that holds every value (a look) still gives it back.
    EXPECT_FALSE(ParameterValue::check(parameters[0], 0.5, error));
    EXPECT_TRUE(ParameterValue::isDefault(parameters[0], 0.5));
    EXPECT_FALSE(ParameterValue::isDefault(parameters[0], 0.2));
    EXPECT_FALSE(ParameterValue::isDefault(parameters[0], std::numeric_limits<double>::quiet_NaN()));
}
} // namespace
