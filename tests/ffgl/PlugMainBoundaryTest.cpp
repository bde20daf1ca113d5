// plugMain is the exception boundary: whatever a call throws, the host gets
// the code's failure answer and one line on standard error, and an instance
// that threw stays usable. The module's own dispatcher runs here with
// ThrowingEffect registered, on a real context.
#include "CapturedStderr.h"
#include "ContextState.h"
#include "GLTest.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "TestPicture.h"
#include "ThrowingEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The module's dispatcher, declared here so that the tests call it directly, the way a host does,
// with its real code, input and instance.
extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

namespace
{
using Operation = ThrowingEffect::Operation;

// The defaults of an input of zero and no instance fit the module-wide codes, such as deinitialise
// and parameter count.
FFMixed call(FFUInt32 code, FFMixed input = ffMixedFromUInt(0), FFInstanceID instance = nullptr)
{
    return plugMain(code, input, instance);
}

// These addresses point at structs on the calling test's stack, so they have to stay alive until
// plugMain returns.
FFMixed pointer(const void* p)
{
    return ffMixedFromPointer(p);
}

// The plan holds for one call and is gone when the call returns, whatever it did.
class Planned
{
public:
    // The plan is a static of ThrowingEffect, so it is seen by every instance and by the
    // prototype. The destructor puts back a default plan, so the next call runs normally even when
    // an assertion right after the call fails and leaves the scope early. Copying is deleted so
    // that no second object can reset the plan too early.
    explicit Planned(ThrowingEffect::Plan plan) { ThrowingEffect::plan = plan; }
    ~Planned() { ThrowingEffect::plan = {}; }
    Planned(const Planned&) = delete;
    Planned& operator=(const Planned&) = delete;
};

class PlugMainBoundary : public GLTest
{
protected:
    static constexpr int width = 64;
    static constexpr int height = 48;

    // Deinitialising first means that a prototype left behind by an earlier test cannot hide a
    // failure here. The live count must then be zero before any instance is made.
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        call(FF_DEINITIALISE);
        ASSERT_EQ(ThrowingEffect::live, 0);
        ASSERT_TRUE(host.create(width, height));
        // The input is black with a box from a quarter to three quarters of each side. At 64 by 48
        // that is x 16 to 48 and y 12 to 36, the same square that medianDistanceToOutline measures
        // against.
        input.create(
            TestPicture(width, height, TestPicture::black).box(width / 4, height / 4, 3 * width / 4, 3 * height / 4));
    }

    // An instance a test left behind is deinstantiated before deinitialise, so the live count can
    // reach zero. Framebuffer 0 is bound before the host framebuffer is released, so the context
    // does not keep a deleted framebuffer bound.
    void TearDown() override
    {
        if (context().valid())
        {
            if (instance != nullptr)
                call(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), instance);
            call(FF_DEINITIALISE);
            EXPECT_EQ(ThrowingEffect::live, 0) << "an instance was left behind";
            input.release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
        }
        GLTest::TearDown();
    }

    // The answer is a union. A failure comes back as FF_FAIL in UIntValue, and any other answer is
    // read as the instance pointer.
    FFInstanceID instantiate()
    {
        FFGLViewportStruct viewport{0, 0, width, height};
        const FFMixed answer = call(FF_INSTANTIATE_GL, pointer(&viewport));
        return answer.UIntValue == FF_FAIL ? nullptr : answer.PointerValue;
    }

    // Each call builds a record with a single input that points at locals, and it binds the host
    // framebuffer first, as a host would before a frame.
    FFUInt32 frame()
    {
        host.bind();
        FFGLTextureStruct texture = input.record();
        FFGLTextureStruct* textures[] = {&texture};
        ProcessOpenGLStruct record{1, textures, host.framebuffer()};
        return call(FF_PROCESS_OPENGL, pointer(&record), instance).UIntValue;
    }

    // Indices 0 to 63 are searched, and at most 16 characters are compared, so a name field that
    // fills all 16 characters and has no terminator still matches. When no name matches, the test
    // is marked failed and parameter 0 is returned so that the test can carry on.
    static FFUInt32 parameterIndex(const char* name)
    {
        for (FFUInt32 i = 0; i < 64; ++i)
        {
            const auto* field = static_cast<const char*>(call(FF_GET_PARAMETER_NAME, ffMixedFromUInt(i)).PointerValue);
            if (field != nullptr && std::strncmp(field, name, 16) == 0)
                return i;
        }
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }

    // The median distance of the active particles to the outline of the
    // square from a quarter to three quarters of the picture.
    float medianDistanceToOutline() const
    {
        // The identifier is the dispatcher's FFGLInstance pointer.
        const auto& effect = static_cast<const ThrowingEffect&>(*static_cast<const FFGLInstance*>(instance));
        const int n = SkeinflyEffect::activeParticleCount(0.25f, 10000);
        std::vector<float> distances;
        for (int i = 0; i < n; ++i)
        {
            const auto& v = effect.swarm().particleVertices[static_cast<std::size_t>(i)];
            // Clip coordinates from -1 to 1 are mapped to 0 to 1, so 0 becomes 0.5 and -1 becomes
            // 0.
            const float x = v[0] * 0.5f + 0.5f, y = v[1] * 0.5f + 0.5f;
            // A particle outside the square is measured to the nearest point of the square. At
            // (0.9, 0.5), dx is 0.15 and dy is 0, which gives 0.15. A particle inside is measured
            // to the nearest edge, so the centre gives 0.25.
            const float dx = std::max({0.25f - x, x - 0.75f, 0.0f});
            const float dy = std::max({0.25f - y, y - 0.75f, 0.0f});
            distances.push_back(dx > 0.0f || dy > 0.0f ? std::hypot(dx, dy)
                                                       : std::min({x - 0.25f, 0.75f - x, y - 0.25f, 0.75f - y}));
        }
        // nth_element moves only the middle element into place, and that is enough for a median.
        std::nth_element(distances.begin(), distances.begin() + n / 2, distances.end());
        return distances[static_cast<std::size_t>(n / 2)];
    }

    HostFramebuffer host;
    InputTexture input;
    FFInstanceID instance = nullptr;
};

// The lines a call wrote that report a failed code.
std::vector<std::string> failureLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        // When there is no further newline, find returns npos and the min clamps it to the end, so
        // a last line without a newline is still checked.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (line.find("plugMain code") != std::string::npos)
            lines.push_back(line);
        // Stepping past the newline reaches the start of the next line. After the last line, start
        // becomes greater than the size and the loop stops.
        start = end + 1;
    }
    return lines;
}

// How a code shows failure: fail is FF_FAIL in UIntValue, and null is a null PointerValue for the
// codes that answer with a string or a pointer.
enum class Answer
{
    fail,
    null
};

struct Row
{
    const char* name;
    FFUInt32 code;
    // The ThrowingEffect operation the plan makes throw during this row's call.
    Operation operation;
    // The input for the call; instance calls get the live instance.
    std::function<FFMixed()> input;
    // When true, an instance is made before the call and its identifier is passed with the call.
    bool onInstance;
    Answer answer;
};
} // namespace

TEST_F(PlugMainBoundary, EveryCodeAnswersItsFailureAndLogsOneLineWhenItsCallThrows)
{
    // These structs outlive every row, because the input lambdas capture them by reference and are
    // called later in the loop.
    FFGLViewportStruct viewport{0, 0, width, height};
    SetParameterStruct set{};
    set.ParameterNumber = 0;
    set.NewParameterValue = ffMixedFromFloat(0.5f);
    GetParameterElementNameStruct element{6, 1};
    GetFileExtensionStruct extension{0, 0};
    GetRangeStruct range{0, 0.0f, 0.0f};
    double time = 1.5;
    SetBeatinfoStruct beat{120.0f, 0.25f};
    SetParameterElementValueStruct band{skeinflyparameters::idOf(SkeinflyParameter::audioSpectrum), 3, 0.5f};
    char text[32] = {};
    GetParameterTextStruct group{0, {text, sizeof text}};
    SetHostinfoStruct hostInfo{"Test host", "1.0"};
    FFGLTextureStruct texture = input.record();
    FFGLTextureStruct* textures[] = {&texture};
    ProcessOpenGLStruct record{1, textures, host.framebuffer()};
    const auto none = [] { return ffMixedFromUInt(0); };
    const auto index = [] { return ffMixedFromUInt(0); };

    // clang-format off
    const Row rows[] = {
        // Making the prototype throws: every code that needs it.
        {"parameter count",          FF_GET_NUM_PARAMETERS,          Operation::construct,        none,                               false, Answer::fail},
        {"parameter name",           FF_GET_PARAMETER_NAME,          Operation::construct,        index,                              false, Answer::null},
        {"parameter default",        FF_GET_PARAMETER_DEFAULT,       Operation::construct,        index,                              false, Answer::fail},
        {"capability",               FF_GET_PLUGIN_CAPS,             Operation::construct,        [] { return ffMixedFromUInt(FF_CAP_SET_TIME); }, false, Answer::fail},
        {"parameter type",           FF_GET_PARAMETER_TYPE,          Operation::construct,        index,                              false, Answer::fail},
        {"element count",            FF_GET_NUM_PARAMETER_ELEMENTS,  Operation::construct,        index,                              false, Answer::fail},
        {"parameter usage",          FF_GET_PARAMETER_USAGE,         Operation::construct,        index,                              false, Answer::fail},
        {"short name",               FF_GET_PLUGIN_SHORT_NAME,       Operation::construct,        none,                               false, Answer::null},
        {"initialise",               FF_INITIALISE_V2,               Operation::construct,        none,                               false, Answer::fail},
        {"element name",             FF_GET_PARAMETER_ELEMENT_NAME,  Operation::construct,        [&] { return pointer(&element); },  false, Answer::null},
        {"element value",            FF_GET_PARAMETER_ELEMENT_VALUE, Operation::construct,        [&] { return pointer(&element); },  false, Answer::fail},
        {"range",                    FF_GET_RANGE,                   Operation::construct,        [&] { return pointer(&range); },    false, Answer::fail},
        {"extension count",          FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, Operation::construct,  index,                              false, Answer::fail},
        {"extension",                FF_GET_FILE_PARAMETER_EXTENSION, Operation::construct,       [&] { return pointer(&extension); },false, Answer::null},
        {"visibility, no instance",  FF_GET_PARAMETER_VISIBILITY,    Operation::construct,        index,                              false, Answer::fail},
        {"group",                    FF_GET_PARAMETER_GROUP,         Operation::construct,        [&] { return pointer(&group); },    false, Answer::fail},
        {"instantiate, constructor", FF_INSTANTIATE_GL,              Operation::construct,        [&] { return pointer(&viewport); }, false, Answer::fail},
        // The prototype exists; the new instance's InitGL throws.
        {"instantiate, InitGL",      FF_INSTANTIATE_GL,              Operation::initGL,           [&] { return pointer(&viewport); }, false, Answer::fail},
        // An instance's own calls.
        {"parameter display",        FF_GET_PARAMETER_DISPLAY,       Operation::parameterDisplay, index,                              true,  Answer::null},
        {"set parameter",            FF_SET_PARAMETER,               Operation::setFloat,         [&] { return pointer(&set); },      true,  Answer::fail},
        {"get parameter",            FF_GET_PARAMETER,               Operation::getFloat,         index,                              true,  Answer::fail},
        {"input status",             FF_GET_INPUT_STATUS,            Operation::inputStatus,      index,                              true,  Answer::fail},
        {"frame",                    FF_PROCESS_OPENGL,              Operation::processFrame,     [&] { return pointer(&record); },   true,  Answer::fail},
        {"set time",                 FF_SET_TIME,                    Operation::setTime,          [&] { return pointer(&time); },     true,  Answer::fail},
        {"connect",                  FF_CONNECT,                     Operation::connect,          none,                               true,  Answer::fail},
        {"disconnect",               FF_DISCONNECT,                  Operation::disconnect,       none,                               true,  Answer::fail},
        {"resize",                   FF_RESIZE,                      Operation::resize,           [&] { return pointer(&viewport); }, true,  Answer::fail},
        {"beat info",                FF_SET_BEATINFO,                Operation::beatInfo,         [&] { return pointer(&beat); },     true,  Answer::fail},
        {"set element value",        FF_SET_PARAMETER_ELEMENT_VALUE, Operation::elementValue,     [&] { return pointer(&band); },     true,  Answer::fail},
        {"host info",                FF_SET_HOSTINFO,                Operation::hostInfo,         [&] { return pointer(&hostInfo); }, true,  Answer::fail},
        {"sample rate",              FF_SET_SAMPLERATE,              Operation::sampleRate,       [] { return ffMixedFromUInt(48000); }, true, Answer::fail},
        {"deinstantiate",            FF_DEINSTANTIATE_GL,            Operation::deInitGL,         none,                               true,  Answer::fail},
    };
    // clang-format on

    for (const auto& row : rows)
    {
        // Each row runs twice, once throwing a std::exception and once throwing a foreign type, so
        // that both messages in the log line are checked.
        for (const bool foreign : {false, true})
        {
            SCOPED_TRACE(std::string(row.name) + (foreign ? ", not a std::exception" : ""));
            // Deinitialising on every pass means that a construct row meets no prototype and has
            // to build one inside the call that throws.
            call(FF_DEINITIALISE);
            // The other rows need the module initialised before the throwing call. For them,
            // making the prototype is not the operation under test.
            if (row.operation != Operation::construct)
            {
                ASSERT_EQ(call(FF_INITIALISE_V2).UIntValue, FF_SUCCESS);
            }
            if (row.onInstance)
            {
                instance = instantiate();
                ASSERT_NE(instance, nullptr);
            }
            // The live count is taken after any instance for this row is made, so that only
            // changes caused by the throwing call are compared.
            const int liveBefore = ThrowingEffect::live;

            FFMixed answer{};
            const CapturedStderr captured;
            {
                // The inner block ends the plan before the checks, so the follow-up calls below do
                // not throw.
                const Planned planned({row.operation, -1, foreign});
                answer = call(row.code, row.input(), instance);
            }
            if (row.answer == Answer::null)
            {
                EXPECT_EQ(answer.PointerValue, nullptr);
            }
            else
            {
                EXPECT_EQ(answer.UIntValue, FF_FAIL);
            }
            const auto lines = failureLines(captured.text());
            // Exactly one failure line is expected, whatever else the call wrote to standard
            // error.
            ASSERT_EQ(lines.size(), 1u) << captured.text();
            EXPECT_EQ(lines[0], "Skeinfly: plugMain code " + std::to_string(row.code) +
                                    " failed: " + (foreign ? "an exception of unknown type" : "thrown on purpose"));

            // Deinstantiate is the one code after which the instance is counted gone even though
            // it threw. The identifier is cleared so that TearDown does not free it a second time,
            // and the follow-up calls are skipped.
            if (row.code == FF_DEINSTANTIATE_GL)
            {
                // The host forgets the instance: it is gone all the same.
                EXPECT_EQ(ThrowingEffect::live, liveBefore - 1);
                instance = nullptr;
                continue;
            }
            // No instance half made, none lost.
            EXPECT_EQ(ThrowingEffect::live, liveBefore);
            if (row.onInstance)
            {
                // The instance answers its next calls.
                EXPECT_EQ(floatFromBits(call(FF_GET_PARAMETER, ffMixedFromUInt(0), instance).UIntValue), 0.2f);
                EXPECT_EQ(frame(), FF_SUCCESS);
                EXPECT_EQ(call(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), instance).UIntValue, FF_SUCCESS);
                instance = nullptr;
            }
            // The module answers as before.
            EXPECT_EQ(call(FF_GET_NUM_PARAMETERS).UIntValue, skeinflyparameters::count);
        }
    }
}

TEST_F(PlugMainBoundary, AFrameThatThrowsMidwayHandsTheContextBackAndTheSwarmStillGathers)
{
    instance = instantiate();
    ASSERT_NE(instance, nullptr);
    // One successful frame is needed before the particles can be measured, and it gives the
    // starting median.
    ASSERT_EQ(frame(), FF_SUCCESS);
    const float start = medianDistanceToOutline();

    // Read inside the frame's GL bracket: "Sample scale" in the capture,
    // "Num particles" after the picture is drawn, "Tale" with the particle
    // program current and blending on.
    SetParameterStruct update{parameterIndex("update"), ffMixedFromFloat(1.0f)};
    for (const char* name : {"Sample scale", "Num particles", "Tale"})
    {
        SCOPED_TRACE(name);
        // The update parameter is set to 1 again before each frame that throws.
        ASSERT_EQ(call(FF_SET_PARAMETER, pointer(&update), instance).UIntValue, FF_SUCCESS);
        // The host framebuffer is bound before the snapshot, so the state that is compared is the
        // state the host hands in.
        host.bind();
        const ContextState before = ContextState::read();
        const CapturedStderr captured;
        {
            // The plan makes the read of the named parameter throw, so each pass stops the frame
            // at a different point inside the bracket.
            const Planned planned({Operation::getFloat, static_cast<int>(parameterIndex(name)), false});
            EXPECT_EQ(frame(), FF_FAIL);
        }
        EXPECT_EQ(failureLines(captured.text()).size(), 1u) << captured.text();
        // Every piece of state that was read must match the snapshot taken before the frame, and
        // GL must report no pending error.
        ContextState::read().expectHandedBack(before, std::string("a frame that threw at ") + name);
        EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // With update back at 0, the 200 frames below run with no plan and must all succeed.
    update.NewParameterValue = ffMixedFromFloat(0.0f);
    ASSERT_EQ(call(FF_SET_PARAMETER, pointer(&update), instance).UIntValue, FF_SUCCESS);

    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(frame(), FF_SUCCESS);
    const float settled = medianDistanceToOutline();
    // The swarm counts as gathered when the median particle is within 0.05 of the outline and at
    // most half as far away as at the start.
    EXPECT_LT(settled, 0.05f) << "started at " << start;
    EXPECT_LT(settled, start * 0.5f);
}
