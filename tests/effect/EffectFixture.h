// A SkeinflyEffect instance on the headless context, set up as a host would set
// it up (defaults applied, InitGL), drawing into a framebuffer of its own.
#pragma once

#include "GLTest.h"
#include "RenderTarget.h"
#include "SkeinflyEffect.h"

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
        ASSERT_TRUE(host.create(width, height, GL_RGBA8));
        glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffer());
        glViewport(0, 0, width, height);
        setPicture(square(width / 4, height / 4, 3 * width / 4, 3 * height / 4));
        effect = makeEffect();
    }

    void TearDown() override
    {
        if (context().valid())
        {
            destroy(effect);
            glDeleteTextures(1, &input.Handle);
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

    // White where the rectangle is, black elsewhere (bottom row first).
    static std::vector<unsigned char> square(int x0, int y0, int x1, int y1)
    {
        std::vector<unsigned char> rgba(static_cast<std::size_t>(width * height * 4), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                auto* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
                p[0] = p[1] = p[2] = inside ? 255 : 0;
                p[3] = 255;
            }
        return rgba;
    }

    void setPicture(const std::vector<unsigned char>& rgba)
    {
        if (input.Handle != 0)
            glDeleteTextures(1, &input.Handle);
        input = {width, height, width, height, makeTexture(width, height, rgba)};
    }

    FFResult frame(SkeinflyEffect& instance)
    {
        FFGLTextureStruct* inputs[] = {&input};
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

    RenderTarget host;
    FFGLTextureStruct input{};
    std::unique_ptr<SkeinflyEffect> effect;
};
