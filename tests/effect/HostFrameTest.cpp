// Frames through plugMain as a host drives them: the state handed back,
// errors, and objects left behind.
#include "ContextState.h"
#include "GLTest.h"
#include "GLWaitCounter.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "LoadedModule.h"
#include "TestPicture.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// The FFGL default state, and the host's framebuffer bound for drawing and
// reading as it was.
void expectDefaultState(GLuint expectedFramebuffer, const std::string& after)
{
    ContextState::read().expectDefaultState(after);
    GLint draw = -1, read = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(draw, static_cast<GLint>(expectedFramebuffer)) << after;
    EXPECT_EQ(read, static_cast<GLint>(expectedFramebuffer)) << after;
}

class HostFrameTest : public GLTest
{
protected:
    static constexpr int width = 96;
    static constexpr int height = 64;

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(module.load(SKEINFLY_MODULE_PATH)) << module.error();
        host.create(width, height);
        input.create(TestPicture(width, height).box(24, 16, 72, 48));
    }

    void TearDown() override
    {
        if (context().valid() && module.loaded())
        {
            module.callUInt(FF_DEINITIALISE);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
            input.release();
        }
        GLTest::TearDown();
    }

    LoadedModule module;
    HostFramebuffer host;
    InputTexture input;
};
} // namespace

TEST_F(HostFrameTest, HandsTheHostItsContextBackInTheDefaultState)
{
    FFInstanceID instance = module.instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    expectDefaultState(host.framebuffer(), "instantiation");

    for (float blend : {0.0f, 1.0f})
    {
        module.setParameter(instance, 18, blend);
        module.setParameter(instance, 10, 1.0f); // update: capture this frame too
        ASSERT_EQ(module.processFrame(instance, input.record(), host.framebuffer()), FF_SUCCESS);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a frame raised a GL error";
        expectDefaultState(host.framebuffer(), "a frame with Blend " + std::to_string(blend));
    }

    ASSERT_EQ(module.resize(instance, width / 2, height / 2), FF_SUCCESS);
    expectDefaultState(host.framebuffer(), "resize");
    ASSERT_EQ(module.deinstantiate(instance), FF_SUCCESS);
    expectDefaultState(host.framebuffer(), "release");
}

TEST_F(HostFrameTest, HandsTheStateBackAfterACaptureWithoutASample)
{
    FFInstanceID instance = module.instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    module.setParameter(instance, 10, 1.0f); // update: every frame captures
    // Sample scales that leave no sample...
    for (float scale : {0.0f, 0.001f, -1.0f, NAN})
    {
        module.setParameter(instance, 8, scale);
        ASSERT_EQ(module.processFrame(instance, input.record(), host.framebuffer()), FF_SUCCESS);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "sample scale " << scale;
        expectDefaultState(host.framebuffer(), "a capture at sample scale " + std::to_string(scale));
    }
    // ...and a sample wider than GL can hold.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    module.setParameter(instance, 8, 1.0f);
    ASSERT_EQ(module.resize(instance, static_cast<FFUInt32>(maxSize) + 16u, height), FF_SUCCESS);
    ASSERT_EQ(module.processFrame(instance, input.record(), host.framebuffer()), FF_SUCCESS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a sample larger than GL allows";
    expectDefaultState(host.framebuffer(), "a capture larger than GL allows");
    ASSERT_EQ(module.deinstantiate(instance), FF_SUCCESS);
}

TEST_F(HostFrameTest, PutsBackTheFramebuffersTheHostBound)
{
    // A host that reads from another framebuffer than it draws into gets
    // both bindings back as they were, after a capture too.
    FFInstanceID instance = module.instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    GLuint readFramebuffer = 0;
    glGenFramebuffers(1, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    module.setParameter(instance, 10, 1.0f);
    ASSERT_EQ(module.processFrame(instance, input.record(), host.framebuffer()), FF_SUCCESS);
    GLint draw = -1, read = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(draw, static_cast<GLint>(host.framebuffer()));
    EXPECT_EQ(read, static_cast<GLint>(readFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, host.framebuffer());
    glDeleteFramebuffers(1, &readFramebuffer);
    EXPECT_EQ(module.deinstantiate(instance), FF_SUCCESS);
}

TEST_F(HostFrameTest, ReleaseLeavesNoGLNameAlive)
{
    // Names are handed out in order: everything the instances make lies after
    // these probes, and none of it may be alive after code 19.
    GLuint probeBuffer = 0, probeTexture = 0, probeFramebuffer = 0;
    glGenBuffers(1, &probeBuffer);
    glGenTextures(1, &probeTexture);
    glGenFramebuffers(1, &probeFramebuffer);
    const GLuint probeProgram = glCreateProgram();

    // Fences are no names: the counter sees them made and deleted.
    GLWaitCounter fences;
    for (int round = 0; round < 2; ++round)
    {
        FFInstanceID a = module.instantiate(width, height);
        FFInstanceID b = module.instantiate(width, height);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // b's read-backs are still in flight when it goes.
        module.setParameter(b, 9, 1.0f); // Auto update
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ(module.processFrame(a, input.record(), host.framebuffer()), FF_SUCCESS);
            ASSERT_EQ(module.processFrame(b, input.record(), host.framebuffer()), FF_SUCCESS);
        }
        ASSERT_EQ(module.resize(a, 40, 30), FF_SUCCESS);
        ASSERT_EQ(module.processFrame(a, input.record(), host.framebuffer()), FF_SUCCESS);
        EXPECT_EQ(module.deinstantiate(a), FF_SUCCESS);
        EXPECT_EQ(module.deinstantiate(b), FF_SUCCESS);
    }

    EXPECT_EQ(fences.liveFences(), 0u) << "a fence outlived its instance";

    const auto alive = [](GLboolean (*isName)(GLuint), GLuint name, std::initializer_list<GLuint> ours)
    { return isName(name) && std::find(ours.begin(), ours.end(), name) == ours.end(); };
    for (GLuint name = 1; name < 256; ++name)
    {
        EXPECT_FALSE(alive(glIsBuffer, name, {probeBuffer})) << "buffer " << name;
        EXPECT_FALSE(alive(glIsTexture, name, {probeTexture, host.texture(), input.record().Handle}))
            << "texture " << name;
        EXPECT_FALSE(alive(glIsFramebuffer, name, {probeFramebuffer, host.framebuffer()})) << "framebuffer " << name;
        EXPECT_FALSE(alive(glIsProgram, name, {probeProgram})) << "program " << name;
        EXPECT_FALSE(alive(glIsShader, name, {})) << "shader " << name;
        EXPECT_FALSE(alive(glIsVertexArray, name, {})) << "vertex array " << name;
        EXPECT_FALSE(alive(glIsRenderbuffer, name, {})) << "renderbuffer " << name;
    }
    glDeleteBuffers(1, &probeBuffer);
    glDeleteTextures(1, &probeTexture);
    glDeleteFramebuffers(1, &probeFramebuffer);
    glDeleteProgram(probeProgram);
}

TEST_F(HostFrameTest, NoFrameAfterTheFirstCaptureWaitsForTheGPU)
{
    // A host as real ones run: it flushes where it would swap buffers and
    // never waits; now and then its own read-back (outside the counted calls)
    // lets the GPU catch up, so queued reads land and are picked up.
    InputTexture other;
    other.create(TestPicture(width, height).box(10, 8, 40, 30).box(50, 30, 90, 60));
    struct Row
    {
        const char* name;
        float autoUpdate;
        bool moving;
    };
    const Row rows[] = {
        {"Auto update off", 0.0f, false},
        {"Auto update on, a still picture", 1.0f, false},
        {"Auto update on, a moving picture", 1.0f, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GLWaitCounter counter;
        FFInstanceID instance = module.instantiate(width, height);
        ASSERT_NE(instance, nullptr);
        module.setParameter(instance, 9, row.autoUpdate);
        for (int k = 0; k < 24; ++k)
        {
            const InputTexture& picture = row.moving && k % 2 == 1 ? other : input;
            counter.reset();
            ASSERT_EQ(module.processFrame(instance, picture.record(), host.framebuffer()), FF_SUCCESS);
            const GLWaitCounter::Counts waits = counter.counts();
            // The first capture may wait once: without it the swarm would
            // have no outline at all to fly to.
            EXPECT_LE(waits.total(), k == 0 ? 1 : 0)
                << "frame " << k << ": " << waits.clientReads << " client reads, " << waits.finishes << " finishes, "
                << waits.timedWaits << " timed waits, " << waits.earlyMaps << " maps before the fence";
            if (k % 3 == 2)
                glFinish();
            else
                glFlush();
        }
        EXPECT_EQ(module.deinstantiate(instance), FF_SUCCESS);
        EXPECT_EQ(counter.liveFences(), 0u);
    }
    other.release();
}
