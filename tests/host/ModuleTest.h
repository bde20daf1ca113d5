// The built plug-in loaded the way a host loads it: dlopen and plugMain.
// The module keeps a process-wide prototype, so each test starts and ends
// with code 2 to make no test depend on another's order.
#pragma once

#include "GLTest.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

inline PluginModule& skeinflyModule()
{
    static PluginModule module;
    if (!module.loaded())
    {
        EXPECT_TRUE(module.load(SKEINFLY_MODULE_PATH)) << module.error();
    }
    return module;
}

class ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module().loaded());
        module().callUInt(FF_DEINITIALISE);
    }
    void TearDown() override { module().callUInt(FF_DEINITIALISE); }
    static PluginModule& module() { return skeinflyModule(); }
};

// Module tests that need GL instances on a current headless context.
class ModuleGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(module().loaded());
        // A host draws into its own framebuffer; a surfaceless context has none.
        glGenFramebuffers(1, &hostFramebuffer);
        glGenTextures(1, &hostTexture);
        glBindTexture(GL_TEXTURE_2D, hostTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hostTexture, 0);
        glViewport(0, 0, width, height);
        std::vector<unsigned char> picture(static_cast<std::size_t>(width * height * 4), 0);
        // A bright square in the middle gives the effect an outline to trace.
        for (int y = height / 4; y < 3 * height / 4; ++y)
            for (int x = width / 4; x < 3 * width / 4; ++x)
                for (int c = 0; c < 4; ++c)
                    picture[static_cast<std::size_t>((y * width + x) * 4 + c)] = 255;
        input = {static_cast<FFUInt32>(width), static_cast<FFUInt32>(height), static_cast<FFUInt32>(width),
                 static_cast<FFUInt32>(height), makeTexture(width, height, picture)};
    }
    void TearDown() override
    {
        if (context().valid())
        {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &hostFramebuffer);
            glDeleteTextures(1, &hostTexture);
            glDeleteTextures(1, &input.Handle);
        }
        GLTest::TearDown();
    }
    static PluginModule& module() { return skeinflyModule(); }

    FFUInt32 frame(FFInstanceID instance) { return module().processFrame(instance, input, hostFramebuffer); }

    static constexpr int width = 64;
    static constexpr int height = 48;
    GLuint hostFramebuffer = 0;
    GLuint hostTexture = 0;
    FFGLTextureStruct input{};
};
