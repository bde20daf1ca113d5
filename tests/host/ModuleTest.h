// The built plug-in loaded the way a host loads it: dlopen and plugMain.
// The module keeps a process-wide prototype, so each test starts and ends
// with code 2 to make no test depend on another's order.
#pragma once

#include "GLTest.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "LoadedModule.h"
#include "TestPicture.h"

#include <gtest/gtest.h>

inline LoadedModule& skeinflyModule()
{
    static LoadedModule module;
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
    static LoadedModule& module() { return skeinflyModule(); }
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
        ASSERT_TRUE(host.create(width, height));
        // A bright square in the middle gives the effect an outline to trace.
        input.create(TestPicture(width, height).box(width / 4, height / 4, 3 * width / 4, 3 * height / 4));
    }
    void TearDown() override
    {
        if (context().valid())
        {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
            input.release();
        }
        GLTest::TearDown();
    }
    static LoadedModule& module() { return skeinflyModule(); }

    FFUInt32 frame(FFInstanceID instance)
    {
        return module().processFrame(instance, input.record(), host.framebuffer());
    }

    static constexpr int width = 64;
    static constexpr int height = 48;
    HostFramebuffer host;
    InputTexture input;
};
