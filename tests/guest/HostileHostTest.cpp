// The effect as a guest in its host's context. Whatever state the host
// leaves (one row of hostileStates() per case, set again before every call
// as a host that draws between calls would), the effect crashes nothing,
// raises no GL error, leaves the host's pixel buffers alone, traces and draws
// exactly what it does with the default state, and hands the context back:
// the FFGL default state, and the host's own values for everything else.
// Through plugMain of the built module the checker's hostile row judges it,
// as it judges any plug-in; in process, what only Skeinfly has is compared
// too: the outlines it traces and the paths it builds.
#include "ContextState.h"
#include "ExpectedParameters.h"
#include "GLErrorLog.h"
#include "GLTest.h"
#include "HostFramebuffer.h"
#include "HostObjects.h"
#include "HostileState.h"
#include "InProcessRow.h"
#include "InputTexture.h"
#include "SkeinflyEffect.h"
#include "TestPicture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
FFUInt32 parameterIndex(const char* name)
{
    const int index = expected::indexOf(name);
    EXPECT_GE(index, 0) << "no parameter " << name;
    return static_cast<FFUInt32>(index);
}

std::string listed(const std::vector<std::string>& messages)
{
    std::string all;
    for (const auto& message : messages)
        all += "\n  " + message;
    return all;
}

// Pixels (RGBA8) that differ in any channel.
std::size_t differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    std::size_t count = 0;
    for (std::size_t k = 0; k < a.size(); k += 4)
        if (std::memcmp(&a[k], &b[k], 4) != 0)
            ++count;
    return count;
}

class HostileHost : public GLTest, public ::testing::WithParamInterface<HostileState>
{
protected:
    static constexpr int width = 96;
    static constexpr int height = 64;

    // Errors inside the effect's calls reach the log as they happen.
    ContextRequest contextRequest() const override { return {3, 3, true}; }

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(errors.install()) << "the debug context reports no errors";
        // A VJ host's framebuffer, with a depth-stencil buffer for the depth
        // and stencil tests to act on.
        ASSERT_TRUE(host.create(width, height, true)) << "framebuffer status " << host.status();
        // Two shapes to trace.
        input.create(TestPicture(width, height, TestPicture::black).box(12, 10, 44, 40).box(56, 20, 84, 52));
        std::string why;
        ASSERT_TRUE(objects.create(why)) << why;
        ASSERT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR)) << "the host's own set-up";
    }

    void TearDown() override
    {
        if (context(contextRequest()).valid())
        {
            takeContextBack();
            objects.release();
            input.release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
            errors.uninstall();
        }
        GLTest::TearDown();
    }

    // What the host's framebuffer holds before a run: a colour the effect
    // never draws, so that a frame it failed to draw does not pass for the
    // last run's.
    void clearHostFramebuffer()
    {
        host.bind();
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // What the host does before each call: binds its framebuffer and sets
    // its viewport, and (hostile) leaves the row's state.
    void prepare(bool hostile)
    {
        host.bind();
        if (hostile)
            GetParam().leave(objects);
    }

    // One of the effect's calls: the errors it raises are kept, and what it
    // hands back is checked against what it was given. Calls that draw hand
    // back the default state too; the others keep their hands off it.
    template <typename Call> auto effectCall(const std::string& what, Call call, bool draws = true)
    {
        const ContextState before = ContextState::read();
        const auto result = errors.during(call);
        const ContextState after = ContextState::read();
        if (draws)
            after.expectHandedBack(before, what);
        else
            after.expectHostStateKept(before, what);
        return result;
    }

    // No GL error in the effect's calls so far, and the host's pixel buffers
    // as they were made.
    void expectCleanCalls(const char* run)
    {
        EXPECT_TRUE(errors.errors().empty()) << run << ":" << listed(errors.errors());
        errors.clear();
        std::string why;
        EXPECT_TRUE(objects.pixelBuffersIntact(why)) << run << ": " << why;
    }

    GLErrorLog errors;
    HostFramebuffer host;
    InputTexture input;
    HostObjects objects;
};

// The same in process: an instance whose particles start from a known
// random state, so that two runs fly the same swarm. Answers what it traced
// and drew.
class EffectAsGuest : public HostileHost
{
protected:
    struct Flight
    {
        std::vector<std::vector<cv::Point>> contours;
        std::vector<std::vector<juce::Point<float>>> paths;
        std::vector<unsigned char> frame;
    };

    Flight fly(bool hostile)
    {
        // The particles' generator as at the start of the other run.
        SkeinflyEffect effect;
        effect.seedParticles(20240613);
        for (const auto& info : effect.ParamInfos())
            effect.SetFloatParameter(info.ID, info.defaultValue);
        effect.SetFloatParameter(parameterIndex("Auto update"), 1.0f);
        effect.SetFloatParameter(parameterIndex("Sample scale"), 1.0f);
        const FFGLViewportStruct viewport{0, 0, width, height};
        clearHostFramebuffer();
        prepare(hostile);
        EXPECT_EQ(effectCall("InitGL", [&] { return effect.InitGL(&viewport); }), FF_SUCCESS);

        FFGLTextureStruct texture = input.record();
        FFGLTextureStruct* inputs[] = {&texture};
        ProcessOpenGLStruct record{1, inputs, host.framebuffer()};
        for (int f = 0; f < 4; ++f)
        {
            prepare(hostile);
            EXPECT_EQ(effectCall("frame " + std::to_string(f), [&] { return effect.ProcessOpenGL(&record); }),
                      FF_SUCCESS);
        }
        takeContextBack();

        Flight flight;
        flight.contours = effect.outlines().approxContours();
        for (const auto& path : effect.outlines().shapePaths())
            flight.paths.push_back(path.points);
        flight.frame = readPixels(host.framebuffer(), width, height);

        prepare(hostile);
        EXPECT_EQ(effectCall(
                      "DeInitGL", [&] { return effect.DeInitGL(); }, false),
                  FF_SUCCESS);
        takeContextBack();
        return flight;
    }
};

std::string rowName(const ::testing::TestParamInfo<HostileState>& info)
{
    return info.param.id;
}
} // namespace

// The module through plugMain, capturing every frame at full sample scale
// and without particles, so that its pictures repeat and are compared.
TEST(ModuleAsGuest, PassesTheCheckersHostileRow)
{
    const RowResult result =
        InProcessRow::run("hostile", SKEINFLY_MODULE_PATH, {"Num particles=0", "Auto update=on", "Sample scale=1"});
    EXPECT_EQ(result.verdict, RowResult::Verdict::pass) << InProcessRow::describe(result);
    EXPECT_NE(result.summary.find("the default state's picture under each"), std::string::npos)
        << InProcessRow::describe(result);
}

TEST_P(EffectAsGuest, TracesAndDrawsAsWithTheDefaultState)
{
    const Flight expected = fly(false);
    expectCleanCalls("with the default state");
    ASSERT_EQ(expected.contours.size(), 2u) << "the two shapes, traced with the default state";

    const Flight flight = fly(true);
    expectCleanCalls(GetParam().what);
    EXPECT_EQ(flight.contours, expected.contours) << "the outlines traced under " << GetParam().what;
    EXPECT_EQ(flight.paths, expected.paths) << "the paths built under " << GetParam().what;
    EXPECT_EQ(differingPixels(flight.frame, expected.frame), 0u) << "the frame drawn under " << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(HostLeaves, EffectAsGuest, ::testing::ValuesIn(hostileStates()), rowName);
