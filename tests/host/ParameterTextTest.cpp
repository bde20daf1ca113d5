// Codes 50 (group) and 51 (label) as a host calls them: the module copies at
// most the maximum the host gives, writes no terminating zero (the host
// clears its buffer), and fails for a null record, a zero maximum or an
// unknown parameter. 50 needs no instance; 51 does.
#include "ExpectedParameters.h"
#include "ModuleTest.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr char untouched = '~';

// One call into a buffer of sentinels, larger than any maximum asked for.
struct TextCall
{
    FFUInt32 answer;
    std::string buffer;
};

TextCall callText(const LoadedModule& module, FFUInt32 code, FFUInt32 parameter, FFUInt32 maximum,
                  FFInstanceID instance)
{
    std::vector<char> buffer(64, untouched);
    GetParameterTextStruct request{parameter, {buffer.data(), maximum}};
    const FFUInt32 answer = module.callPointer(code, &request, instance);
    return {answer, std::string(buffer.begin(), buffer.end())};
}

// The maxima around the text's length, each with what must land in the
// buffer: the first bytes of the text, then nothing (no zero, no more).
void expectCopiedAsAsked(const LoadedModule& module, FFUInt32 code, FFUInt32 parameter, const std::string& text,
                         FFInstanceID instance)
{
    ASSERT_GT(text.size(), 2u);
    struct Case
    {
        const char* what;
        FFUInt32 maximum;
        FFUInt32 answer;
        std::size_t copied;
    };
    const auto length = static_cast<FFUInt32>(text.size());
    const Case cases[] = {
        {"maximum 0", 0, FF_FAIL, 0},
        {"maximum 1", 1, FF_SUCCESS, 1},
        {"shorter than the text", length - 1, FF_SUCCESS, text.size() - 1},
        {"as long as the text", length, FF_SUCCESS, text.size()},
        {"longer than the text", length + 9, FF_SUCCESS, text.size()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + " for \"" + text + "\"");
        const TextCall call = callText(module, code, parameter, c.maximum, instance);
        EXPECT_EQ(call.answer, c.answer);
        EXPECT_EQ(call.buffer.substr(0, c.copied), text.substr(0, c.copied));
        EXPECT_EQ(call.buffer.substr(c.copied), std::string(call.buffer.size() - c.copied, untouched))
            << "written past what was copied";
    }
}

void expectRefusals(const LoadedModule& module, FFUInt32 code, FFInstanceID instance)
{
    const auto count = static_cast<FFUInt32>(expected::parameters.size());
    for (FFUInt32 parameter : {count, count + 1, 1000u, 0xFFFFFFFFu})
    {
        const TextCall call = callText(module, code, parameter, 32, instance);
        EXPECT_EQ(call.answer, FF_FAIL) << "parameter " << parameter;
        EXPECT_EQ(call.buffer, std::string(64, untouched)) << "parameter " << parameter;
    }
    EXPECT_EQ(module.callPointer(code, nullptr, instance), FF_FAIL) << "null record";
    GetParameterTextStruct noAddress{0, {nullptr, 32}};
    EXPECT_EQ(module.callPointer(code, &noAddress, instance), FF_FAIL) << "null text address";
}
} // namespace

TEST_F(ModuleTest, GroupTextsAreCopiedAsTheHostAsks)
{
    // "Trails and glow" of "speedfactor", with and without an instance
    // argument: a module-level code answers whichever the host passes.
    expectCopiedAsAsked(module(), FF_GET_PARAMETER_GROUP, 12, "Trails and glow", nullptr);
    expectRefusals(module(), FF_GET_PARAMETER_GROUP, nullptr);
    for (FFUInt32 i = 0; i < expected::parameters.size(); ++i)
    {
        const TextCall call = callText(module(), FF_GET_PARAMETER_GROUP, i, 63, nullptr);
        EXPECT_EQ(call.answer, FF_SUCCESS) << i;
        EXPECT_EQ(call.buffer.substr(0, call.buffer.find(untouched)), expected::parameters[i].group) << i;
    }
}

TEST_F(ModuleTest, LabelsNeedAnInstance)
{
    const TextCall call = callText(module(), FF_GET_PARAMETER_DISPLAY_NAME, 13, 32, nullptr);
    EXPECT_EQ(call.answer, FF_FAIL);
    EXPECT_EQ(call.buffer, std::string(64, untouched));
}

TEST_F(ModuleGLTest, LabelsAreCopiedAsTheHostAsks)
{
    const FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    // "Particle opacity" of "totalFade".
    expectCopiedAsAsked(module(), FF_GET_PARAMETER_DISPLAY_NAME, 13, "Particle opacity", instance);
    expectRefusals(module(), FF_GET_PARAMETER_DISPLAY_NAME, instance);
    expectCopiedAsAsked(module(), FF_GET_PARAMETER_GROUP, 12, "Trails and glow", instance);

    // Every label as the table gives it; an empty one copies nothing and
    // succeeds, and the host shows the name.
    std::vector<LoadedModule::Parameter> parameters = module().parameters();
    module().readLabels(instance, parameters);
    ASSERT_EQ(parameters.size(), expected::parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        ASSERT_TRUE(parameters[i].label.has_value());
        EXPECT_EQ(*parameters[i].label, expected::parameters[i].label) << expected::parameters[i].name;
    }
    const TextCall named = callText(module(), FF_GET_PARAMETER_DISPLAY_NAME, 0, 32, instance);
    EXPECT_EQ(named.answer, FF_SUCCESS);
    EXPECT_EQ(named.buffer, std::string(64, untouched));
    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
}
