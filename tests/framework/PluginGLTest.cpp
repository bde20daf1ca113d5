/*
 * Runs TestEffect against a real GL context. SetUp registers a gain, two parameters that feed one
 * uniform, and a colour group, then applies host defaults and creates an 8 by 8 host framebuffer.
 * Each test calls InitGL, often draws with drawContent, and reads uniforms back through
 * glGetUniformfv on the effect's main program. TearDown unbinds what the content pass leaves
 * bound, calls DeInitGL and releases the framebuffer, but only when a context exists.
 */
#include "GLTest.h"
#include "HostFramebuffer.h"
#include "HsbColour.h"
#include "InputTexture.h"
#include "QuadVertexText.h"
#include "TestEffect.h"
#include "TestPicture.h"

#include <array>
#include <vector>

namespace
{
// Shows the picture within maxst, scaled by "gain"; every uniform is active.
const char* const fragmentText = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform sampler2D picture;
uniform vec2 resolution;
uniform vec2 maxst;
uniform float gain;
uniform float shared;
uniform float red;
uniform float green;
uniform float blue;
void main()
{
    vec4 c = texture(picture, uv * maxst);
    colour = vec4(c.rgb * gain, 1.0);
    // Never true for real sizes; keeps every uniform active.
    if (resolution.x < 0.0)
        colour = vec4(shared, red, green, blue);
}
)";

class PluginGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Gain gets id 0, First id 1 and Second id 2. The colour group then takes ids 3 to 6 as
        // hue, saturation, brightness and alpha, which is why id 6 maps to no uniform.
        effect.addParameter("Gain", "gain", FF_TYPE_STANDARD, 1.0f);
        effect.addParameter("First", "shared", FF_TYPE_STANDARD, 0.2f);
        effect.addParameter("Second", "shared", FF_TYPE_STANDARD, 0.7f);
        effect.addColorParameter("Tint", "red", "green", "blue", 0.5f);
        effect.setShaderSources(quadVertexText, fragmentText);
        // Stores each parameter's host-facing default as its value; the colour group's saturation
        // and brightness default to 2.
        effect.applyHostDefaults();
        // GLTest::SetUp can skip the test when there is no context; the framebuffer needs one.
        if (IsSkipped())
            return;
        // A surfaceless context has no default framebuffer: the host brings one.
        ASSERT_TRUE(host.create(8, 8));
    }
    void TearDown() override
    {
        if (context().valid())
        {
            // The content pass leaves its program and texture for the
            // effect's frame to put back; here the test does.
            glUseProgram(0);
            glBindTexture(GL_TEXTURE_2D, 0);
            // Must run while the context is still current, before the host framebuffer goes.
            effect.DeInitGL();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
        }
        GLTest::TearDown();
    }

    std::array<float, 2> uniform2(const char* name)
    {
        // Starts at -1 so that a read which fails stands out from any real value.
        std::array<float, 2> value{-1.0f, -1.0f};
        glGetUniformfv(effect.mainProgram().name(), effect.mainProgram().uniformLocation(name), value.data());
        return value;
    }
    float uniform1(const char* name)
    {
        float value = -1.0f;
        glGetUniformfv(effect.mainProgram().name(), effect.mainProgram().uniformLocation(name), &value);
        return value;
    }

    // FFGLViewportStruct holds x, y, width and height in that order; this helper takes the size
    // first.
    FFGLViewportStruct viewport(FFUInt32 w, FFUInt32 h, FFUInt32 x = 0, FFUInt32 y = 0) { return {x, y, w, h}; }

    TestEffect effect;
    HostFramebuffer host;
};
} // namespace

TEST_F(PluginGLTest, InitGLBuildsLooksUpAndFollowsTheViewport)
{
    const auto initial = viewport(1920, 1080);
    ASSERT_EQ(effect.InitGL(&initial), FF_SUCCESS);
    ASSERT_NE(effect.mainProgram().name(), 0u);
    // One location per parameter: 7 here, counting the alpha member.
    EXPECT_EQ(effect.uniformLocations().size(), effect.parameterCount());
    EXPECT_EQ(effect.uniformLocations()[6], -1) << "the alpha member feeds no uniform";
    EXPECT_EQ((uniform2("resolution")), (std::array<float, 2>{1920.0f, 1080.0f}));
    EXPECT_EQ(effect.viewportWidth(), 1920u);
    EXPECT_EQ(effect.viewportHeight(), 1080u);

    const auto resized = viewport(1280, 720, 100, 50);
    // The offset of 100, 50 does not reach the resolution uniform; only width and height do.
    EXPECT_EQ(effect.Resize(&resized), FF_SUCCESS);
    EXPECT_EQ((uniform2("resolution")), (std::array<float, 2>{1280.0f, 720.0f}));
    EXPECT_EQ(effect.viewportWidth(), 1280u);
    EXPECT_EQ(effect.viewportHeight(), 720u);

    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Neither InitGL nor Resize leaves the program current.
    EXPECT_EQ(current, 0);
}

TEST_F(PluginGLTest, ContentPassDrawsThePictureWithEveryUniform)
{
    const auto vp = viewport(8, 8);
    ASSERT_EQ(effect.InitGL(&vp), FF_SUCCESS);

    struct Case
    {
        FFGLTextureStruct texture;
        std::array<float, 2> maxst;
    };
    // A picture in the lower-left corner of a larger texture.
    const Case cases[] = {
        {{1920, 1080, 2048, 2048, 0}, {0.9375f, 0.52734375f}},
        {{8, 8, 8, 8, 0}, {1.0f, 1.0f}},
    };
    for (Case c : cases)
    {
        std::vector<unsigned char> rgba(8 * 8 * 4, 200);
        c.texture.Handle = makeTexture(8, 8, rgba);
        FFGLTextureStruct* inputs[] = {&c.texture};
        // One input texture and host framebuffer 0.
        const ProcessOpenGLStruct frame{1, inputs, 0};
        effect.drawContent(&frame);
        glUseProgram(effect.mainProgram().name());
        EXPECT_EQ(uniform2("maxst"), c.maxst);
        glUseProgram(0);
        glDeleteTextures(1, &c.texture.Handle);
    }

    glUseProgram(effect.mainProgram().name());
    // Two parameters on one uniform: the later one wins.
    EXPECT_EQ(uniform1("shared"), 0.7f);
    // The colour group arrives as red, green, blue (hue 0.5, saturation and brightness 2).
    const auto rgb = HsbColour::toRgb(180, 2.0, 2.0);
    EXPECT_EQ(uniform1("red"), rgb[0]);
    EXPECT_EQ(uniform1("green"), rgb[1]);
    EXPECT_EQ(uniform1("blue"), rgb[2]);
    glUseProgram(0);
}

TEST_F(PluginGLTest, ContentPassReachesTheFramebuffer)
{
    const auto vp = viewport(8, 8);
    ASSERT_EQ(effect.InitGL(&vp), FF_SUCCESS);
    // Gain 0.5 halves the picture: 200, 100, 50 become 100, 50, 25, with a tolerance of 1 for
    // rounding.
    effect.SetFloatParameter(0, 0.5f);

    InputTexture input;
    input.create(TestPicture(4, 4, {200, 100, 50, 255}));
    FFGLTextureStruct texture = input.record();
    FFGLTextureStruct* inputs[] = {&texture};
    const ProcessOpenGLStruct frame{1, inputs, host.framebuffer()};
    effect.drawContent(&frame);

    const auto pixels = readPixels(host.framebuffer(), 4, 4);
    EXPECT_NEAR(pixels[0], 100, 1);
    EXPECT_NEAR(pixels[1], 50, 1);
    EXPECT_NEAR(pixels[2], 25, 1);
    input.release();
}

TEST_F(PluginGLTest, MissingFragmentTextBuildsNothingAndStillDraws)
{
    // An empty fragment text makes the build fail without a log message.
    effect.setShaderSources(quadVertexText, "");
    const auto vp = viewport(4, 4);
    EXPECT_EQ(effect.InitGL(&vp), FF_SUCCESS);
    EXPECT_EQ(effect.mainProgram().name(), 0u);
    EXPECT_TRUE(effect.uniformLocations().empty());
    EXPECT_NE(effect.screenQuad().vertexArray, 0u);

    InputTexture input;
    input.create(4, 4, nullptr);
    FFGLTextureStruct texture = input.record();
    FFGLTextureStruct* inputs[] = {&texture};
    const ProcessOpenGLStruct frame{1, inputs, 0};
    effect.drawContent(&frame);
    // Drawing with program 0 must raise no GL error.
    EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    input.release();
}

TEST_F(PluginGLTest, DeInitGLDeletesEverythingAndIsHarmlessTwice)
{
    const auto vp = viewport(4, 4);
    ASSERT_EQ(effect.InitGL(&vp), FF_SUCCESS);
    const GLuint program = effect.mainProgram().name();
    const GLuint vertexArray = effect.screenQuad().vertexArray;
    const GLuint buffer = effect.screenQuad().vertexBuffer;
    EXPECT_EQ(effect.DeInitGL(), FF_SUCCESS);
    // After DeInitGL these names no longer denote live GL objects.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(effect.DeInitGL(), FF_SUCCESS);

    // A later InitGL looks the uniforms up anew in its new program.
    EXPECT_TRUE(effect.uniformLocations().empty());
    ASSERT_EQ(effect.InitGL(&vp), FF_SUCCESS);
    EXPECT_EQ(effect.uniformLocations().size(), effect.parameterCount());
}

TEST_F(PluginGLTest, SourceEffectNeitherSetsMaxstNorBindsATexture)
{
    // A source effect takes no input texture.
    TestEffect source(FF_SOURCE);
    source.addParameter("Gain", "gain", FF_TYPE_STANDARD, 1.0f);
    source.setShaderSources(quadVertexText, fragmentText);
    const auto vp = viewport(4, 4);
    ASSERT_EQ(source.InitGL(&vp), FF_SUCCESS);

    const GLint maxstLocation = source.mainProgram().uniformLocation("maxst");
    glUseProgram(source.mainProgram().name());
    // Sets maxst to 0.25 by hand. An effect pass would change it to 4/8 = 0.5 from this texture,
    // so if it stays at 0.25 the source path never wrote it.
    glUniform2f(maxstLocation, 0.25f, 0.25f);
    glUseProgram(0);
    FFGLTextureStruct texture{4, 4, 8, 8, 0};
    FFGLTextureStruct* inputs[] = {&texture};
    const ProcessOpenGLStruct frame{1, inputs, 0};
    source.drawContent(&frame);

    glUseProgram(source.mainProgram().name());
    std::array<float, 2> maxst{};
    glGetUniformfv(source.mainProgram().name(), maxstLocation, maxst.data());
    glUseProgram(0);
    EXPECT_EQ(maxst, (std::array<float, 2>{0.25f, 0.25f}));
    // source is local to this test, and TearDown only de-initialises effect.
    source.DeInitGL();
}
