// The floor the effect promises, OpenGL 3.2 core: on such a context (Mesa
// held to 3.2 and GLSL 1.50 by the ctest environment) instantiation through
// plugMain succeeds and the frames show the picture and the particles.
#include "ExpectedParameters.h"
#include "GLTest.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "ModuleTest.h"
#include "ShaderProgram.h"
#include "TestPicture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class OpenGL32 : public GLTest
{
protected:
    static constexpr int width = 96;
    static constexpr int height = 64;

    ContextRequest contextRequest() const override { return {3, 2, false}; }

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // Without Mesa's overrides the context would be the newest Mesa
        // offers, and the test would prove nothing about 3.2.
        GLint major = 0, minor = 0, profile = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        const auto* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
        const std::string advice = " (ctest runs this program with MESA_GL_VERSION_OVERRIDE=3.2 "
                                   "MESA_GLSL_VERSION_OVERRIDE=150)";
        ASSERT_EQ(major * 10 + minor, 32) << "OpenGL version" << advice;
        ASSERT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << "a core profile" << advice;
        ASSERT_NE(glsl, nullptr);
        ASSERT_EQ(std::strncmp(glsl, "1.50", 4), 0) << "GLSL " << glsl << advice;

        ASSERT_TRUE(module().loaded());
        module().callUInt(FF_DEINITIALISE);
        ASSERT_TRUE(host.create(width, height));
        input.create(TestPicture(width, height, TestPicture::black).box(24, 16, 72, 48));
    }

    void TearDown() override
    {
        if (context(contextRequest()).valid())
        {
            module().callUInt(FF_DEINITIALISE);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
            input.release();
        }
        GLTest::TearDown();
    }

    static LoadedModule& module() { return skeinflyModule(); }

    void set(FFInstanceID instance, const char* name, float value)
    {
        const int index = expected::indexOf(name);
        ASSERT_GE(index, 0) << name;
        module().setParameter(instance, static_cast<FFUInt32>(index), value);
    }

    std::vector<unsigned char> frame(FFInstanceID instance)
    {
        host.bind();
        EXPECT_EQ(module().processFrame(instance, input.record(), host.framebuffer()), FF_SUCCESS);
        return readPixels(host.framebuffer(), width, height);
    }

    const unsigned char* at(const std::vector<unsigned char>& pixels, int x, int y)
    {
        return &pixels[static_cast<std::size_t>((y * width + x) * 4)];
    }

    HostFramebuffer host;
    InputTexture input;
};
} // namespace

TEST_F(OpenGL32, TheEffectsShadersAreWithinGLSL150)
{
    // The same Mesa refuses a text of a later version: the module's texts
    // build here because they are GLSL 1.50, not because Mesa is lenient.
    const char* text = "#version 330 core\nvoid main() {}\n";
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_TRUE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    glDeleteShader(shader);
    EXPECT_EQ(compiled, GL_FALSE) << "a GLSL 3.30 text compiled on this context";

    const FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr) << "instantiation on an OpenGL 3.2 core context";
    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
}

TEST_F(OpenGL32, ProgramsPlaceTheirInputsAndOutputByName)
{
    // GLSL 1.50 has no locations in the texts: the inputs, declared here in
    // the other order, go where the program was told before linking.
    const char* vertex = "#version 150 core\n"
                         "in vec2 texcoord;\nin vec3 position;\nout vec2 uv;\n"
                         "void main() { uv = texcoord; gl_Position = vec4(position, 1.0); }\n";
    const char* fragment = "#version 150 core\nin vec2 uv;\nout vec4 spare;\nout vec4 fragColor;\n"
                           "void main() { spare = vec4(uv, 0.0, 1.0); fragColor = vec4(uv, 1.0, 1.0); }\n";
    ShaderProgram program;
    program.setAttributeLocations({{"position", 0}, {"texcoord", 1}});
    program.setFragmentOutputLocations({{"fragColor", 0}, {"spare", 1}});
    ASSERT_TRUE(program.build(vertex, fragment));
    EXPECT_EQ(glGetAttribLocation(program.name(), "position"), 0);
    EXPECT_EQ(glGetAttribLocation(program.name(), "texcoord"), 1);
    EXPECT_EQ(glGetFragDataLocation(program.name(), "fragColor"), 0);
    EXPECT_EQ(glGetFragDataLocation(program.name(), "spare"), 1);
    program.release();
}

TEST_F(OpenGL32, FramesShowThePictureAndTheParticles)
{
    const FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr) << "instantiation on an OpenGL 3.2 core context";
    set(instance, "Auto update", 1.0f);

    // The picture alone, dimmed by "Content Alpha" (0.25).
    set(instance, "Num particles", 0.0f);
    const std::vector<unsigned char> picture = frame(instance);
    EXPECT_NEAR(at(picture, 48, 32)[0], 64, 1) << "inside the box";
    EXPECT_NEAR(at(picture, 48, 32)[2], 64, 1) << "inside the box";
    EXPECT_EQ(at(picture, 4, 4)[0], 0) << "outside the box";

    // Then every particle, flying along the box's outline for a while.
    set(instance, "Num particles", 1.0f);
    std::vector<unsigned char> swarm;
    for (int f = 0; f < 12; ++f)
        swarm = frame(instance);
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::memcmp(at(swarm, x, y), at(picture, x, y), 3) != 0)
                ++lit;
    EXPECT_GT(lit, width * height / 20) << "pixels the particles changed";
    EXPECT_LT(lit, width * height) << "the picture still shows somewhere";
    EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
}
