// A SkeinflyEffect instance on the headless context, set up as a host would set
// it up (defaults applied, InitGL), drawing into a framebuffer of its own.
#pragma once

#include "GLTest.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "SkeinflyEffect.h"
#include "TestPicture.h"

#include <cstring>
#include <memory>
#include <vector>

class EffectFixture : public GLTest
{
protected:
    static constexpr int width = 128;
    static constexpr int height = 96;

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // Bound for drawing and reading, with the viewport at its size.
        ASSERT_TRUE(host.create(width, height));
        setPicture(
            TestPicture(width, height, TestPicture::black).box(width / 4, height / 4, 3 * width / 4, 3 * height / 4));
        effect = makeEffect();
    }

    void TearDown() override
    {
        if (context().valid())
        {
            destroy(effect);
            input.release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
        }
        GLTest::TearDown();
    }

    template <typename Effect = SkeinflyEffect> std::unique_ptr<Effect> makeEffect()
    {
        auto made = std::make_unique<Effect>();
        for (const auto& info : made->ParamInfos())
            made->SetFloatParameter(info.ID, info.defaultValue);
        const FFGLViewportStruct viewport{0, 0, width, height};
        made->InitGL(&viewport);
        return made;
    }

    // What code 19 does: DeInitGL, then the destructor, context current.
    template <typename Effect> static void destroy(std::unique_ptr<Effect>& instance)
    {
        if (instance)
            instance->DeInitGL();
        instance.reset();
    }

    void setPicture(const TestPicture& picture) { input.create(picture); }

    FFResult frame(SkeinflyEffect& instance)
    {
        FFGLTextureStruct texture = input.record();
        FFGLTextureStruct* inputs[] = {&texture};
        ProcessOpenGLStruct record{1, inputs, host.framebuffer()};
        return instance.ProcessOpenGL(&record);
    }

    // A parameter's ID, found by the name the host is told, as a host finds it.
    static int param(const char* hostName)
    {
        static const SkeinflyEffect prototype;
        for (const auto& info : prototype.ParamInfos())
            if (std::strncmp(info.name, hostName, sizeof info.name) == 0)
                return static_cast<int>(info.ID);
        ADD_FAILURE() << "no parameter \"" << hostName << "\"";
        return -1;
    }

    void set(SkeinflyEffect& instance, int id, float value)
    {
        instance.SetFloatParameter(static_cast<unsigned int>(id), value);
    }
    void set(SkeinflyEffect& instance, const char* hostName, float value) { set(instance, param(hostName), value); }

    HostFramebuffer host;
    InputTexture input;
    std::unique_ptr<SkeinflyEffect> effect;
};
