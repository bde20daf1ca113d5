// The frame pipeline of the effect, driven in process so that its capture
// decisions, particle count, blending and motion values can be observed.
#include "EffectFixture.h"
#include "SamplePass.h"
#include "ShaderProgram.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// The steps run in order on one instance, so each row is judged against the row before it. The
// first frame always captures. "update" and "Auto update" capture only above 0.5, so 0.5 itself is
// off. A change of "Single Shape" between on and off captures once, and it is read as on only
// above 0.5. Each frame adds either zero or one to the capture count.
TEST_F(EffectFixture, CapturesOnTheFirstFrameAndWhenAsked)
{
    struct Step
    {
        float update, autoUpdate, singleShape;
        bool captures;
        const char* why;
    };
    const Step steps[] = {
        {0.0f, 0.0f, 0.0f, true, "first frame"},
        {0.0f, 0.0f, 0.0f, false, "nothing asked"},
        {0.5f, 0.0f, 0.0f, false, "update at exactly 0.5 is off"},
        {0.51f, 0.0f, 0.0f, true, "update above 0.5"},
        {0.0f, 0.5f, 0.0f, false, "auto update at exactly 0.5 is off"},
        {0.0f, 1.0f, 0.0f, true, "auto update captures every frame"},
        {0.0f, 1.0f, 0.0f, true, "auto update captures every frame"},
        {0.0f, 0.0f, 1.0f, true, "single shape turned on"},
        {0.0f, 0.0f, 1.0f, false, "single shape unchanged"},
        {0.0f, 0.0f, 0.5f, true, "single shape turned off (0.5 is off)"},
        {0.0f, 0.0f, 0.0f, false, "unchanged"},
    };
    // All three parameters are set on every row, so each row's values fully replace the last row's
    // and only the row's own change can trigger a capture.
    for (const auto& step : steps)
    {
        set(*effect, "update", step.update);
        set(*effect, "Auto update", step.autoUpdate);
        set(*effect, "Single Shape", step.singleShape);
        const auto before = effect->captureCount();
        ASSERT_EQ(frame(*effect), FF_SUCCESS);
        EXPECT_EQ(effect->captureCount() - before, step.captures ? 1u : 0u) << step.why;
    }
}

// Resizing alone does not capture. The count stays at the first frame's one capture, and the first
// path keeps the exact points it had at 128 x 96.
TEST_F(EffectFixture, PathsStayAcrossFramesAndResizes)
{
    ASSERT_EQ(frame(*effect), FF_SUCCESS);
    ASSERT_FALSE(effect->outlines().shapePaths().empty());
    const auto first = effect->outlines().shapePaths().front().points;
    const FFGLViewportStruct resized{0, 0, 64, 48};
    effect->Resize(&resized);
    // The test sets the GL viewport to the new size itself, next to telling the instance through
    // Resize.
    glViewport(0, 0, 64, 48);
    ASSERT_EQ(frame(*effect), FF_SUCCESS);
    EXPECT_EQ(effect->captureCount(), 1u);
    EXPECT_EQ(effect->outlines().shapePaths().front().points, first);
}

// The count is the population share rounded down to a multiple of six, with 0 as the floor. For
// example, 0.25 x 10000 = 2500 gives 2496, 0.8 gives 8000 and so 7998, and 0.0005 gives 5 and so
// 0. Values above one, including infinity, give the whole population of 10000. NaN and negatives
// give 0.
TEST(ParticleCount, MultiplesOfSixWithinThePopulation)
{
    struct Case
    {
        float value;
        int expected;
    };
    const Case cases[] = {
        {0.25f, 2496}, {1.0f, 9996},  {0.0005f, 0},      {0.0f, 0},      {0.8f, 7998},
        {-1.0f, 0},    {2.0f, 10000}, {INFINITY, 10000}, {-INFINITY, 0}, {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkeinflyEffect::activeParticleCount(c.value, 10000), c.expected) << c.value;
}

namespace
{
// Covers the whole viewport with one constant colour, whatever the point.
const char* const coverVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";
// Only the first point emits a full-viewport quad. However many particles are drawn, each pixel is
// then covered exactly once and blended exactly once, which lets the blend test predict the
// result.
const char* const coverGeometry = R"(#version 330 core
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
void main()
{
    if (gl_PrimitiveIDIn != 0) return;
    gl_Position = vec4(-1.0, -1.0, 0.0, 1.0); EmitVertex();
    gl_Position = vec4(1.0, -1.0, 0.0, 1.0); EmitVertex();
    gl_Position = vec4(-1.0, 1.0, 0.0, 1.0); EmitVertex();
    gl_Position = vec4(1.0, 1.0, 0.0, 1.0); EmitVertex();
    EndPrimitive();
}
)";
// This fixed colour is the src value the blend test repeats.
const char* const coverFragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(0.4, 0.2, 0.0, 0.5); }
)";

// The effect with its particle program replaced by the cover program.
class CoverParticlesEffect : public SkeinflyEffect
{
public:
    // Replaces the effect's particle program by building it again from the three cover stages. The
    // && stops at the first stage that fails to compile, and the method returns false if linking
    // fails. It is called after InitGL and after a first frame, so it replaces a program that
    // already exists.
    bool useCoverProgram()
    {
        ShaderProgram& program = particleProgram();
        program.release();
        return program.compileStage(coverVertex, GL_VERTEX_SHADER) &&
               program.compileStage(coverGeometry, GL_GEOMETRY_SHADER) &&
               program.compileStage(coverFragment, GL_FRAGMENT_SHADER) && program.link();
    }
};
} // namespace

TEST_F(EffectFixture, ParticlesBlendAsTheBlendParameterSays)
{
    // The first frame, with no particles, is drawn by the effect's own particle program. The cover
    // program is swapped in only after the background has been read.
    auto cover = makeEffect<CoverParticlesEffect>();
    // The picture without particles is the destination of the blend.
    set(*cover, "Num particles", 0.0f);
    ASSERT_EQ(frame(*cover), FF_SUCCESS);
    const auto background = readPixels(host.framebuffer(), width, height);

    ASSERT_TRUE(cover->useCoverProgram());
    set(*cover, "Num particles", 1.0f);

    struct Case
    {
        float blend;
        bool add;
    };
    // Blend 0.5 still blends by alpha; only 1.0 is expected to add.
    for (const Case c : {Case{0.0f, false}, Case{0.5f, false}, Case{1.0f, true}})
    {
        set(*cover, "Blend", c.blend);
        ASSERT_EQ(frame(*cover), FF_SUCCESS);
        const auto blended = readPixels(host.framebuffer(), width, height);
        // For the 128 x 96 fixture this is byte (48 x 128 + 64) x 4 = 24832, a pixel inside the
        // fixture's centred box.
        const std::size_t centre = static_cast<std::size_t>(((height / 2) * width + width / 2) * 4);
        const float src[4] = {0.4f, 0.2f, 0.0f, 0.5f};
        for (int k = 0; k < 3; ++k)
        {
            const float dst = background[centre + k] / 255.0f;
            // Add: source x alpha + destination; Alpha: source + destination x (1 - alpha).
            const float expected = c.add ? src[k] * src[3] + dst : src[k] + dst * (1.0f - src[3]);
            EXPECT_NEAR(blended[centre + k] / 255.0f, std::min(expected, 1.0f), 2.0f / 255.0f)
                << "blend " << c.blend << " channel " << k;
        }
    }
    destroy(cover);
}

namespace
{
// The effect with its particle program in view.
class ProgramsInViewEffect : public SkeinflyEffect
{
public:
    // Reads the value the uniform holds after the last frame's draw, through glGetUniformfv on the
    // particle program's name and location. The value starts at -1 so that a failed read stands
    // out.
    float particleUniform(const char* name)
    {
        float value = -1.0f;
        const ShaderProgram& program = particleProgram();
        glGetUniformfv(program.name(), program.uniformLocation(name), &value);
        return value;
    }
};
} // namespace

TEST_F(EffectFixture, ParticleProgramHoldsTheLookTheWalkAndScale)
{
    auto viewed = makeEffect<ProgramsInViewEffect>();
    set(*viewed, "Num particles", 0.8f);
    set(*viewed, "Tale", 0.45f);
    set(*viewed, "Color 2", 0.5f);
    set(*viewed, "Color 2_saturati", 0.5f);
    set(*viewed, "Color 2_brighthn", 1.0f);
    ASSERT_EQ(frame(*viewed), FF_SUCCESS);

    struct Expected
    {
        const char* uniform;
        float value;
    };
    // The particle look (written by the effect), the colour groups (by the
    // walk) and "scale", which the walk leaves at "Num particles" and the
    // draw then sets to "Scale".
    const Expected expected[] = {
        {"speedfactor", 0.02f}, {"totalFade", 1.0f}, {"taleSize", 0.3f}, {"tale", 0.45f}, {"a", 0.0f},   {"b", 0.06f},
        {"scale", 0.35f},       {"c1r", 2.0f},       {"c2r", 0.5f},      {"c2g", 1.0f},   {"c2b", 1.0f},
    };
    for (const auto& e : expected)
        EXPECT_FLOAT_EQ(viewed->particleUniform(e.uniform), e.value) << e.uniform;
    destroy(viewed);
}

TEST_F(EffectFixture, TwoInstancesMoveWithTheirOwnMotionValues)
{
    auto other = makeEffect();
    set(*effect, "Speed", 0.2f);
    set(*effect, "Flyover", 0.11f);
    set(*other, "Speed", 0.6f);
    set(*other, "Strictness", 0.3f);

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(frame(*effect), FF_SUCCESS);
        EXPECT_EQ(effect->motionValues().speed, 1.0f);
        EXPECT_EQ(effect->motionValues().flyover, 0.32999998f);
        EXPECT_EQ(effect->motionValues().strictness, static_cast<float>(0.1f * 0.5));
        ASSERT_EQ(frame(*other), FF_SUCCESS);
        EXPECT_EQ(other->motionValues().speed, static_cast<float>(0.6f * 5.0));
        EXPECT_EQ(other->motionValues().strictness, static_cast<float>(0.3f * 0.5));
        // The other instance's frame leaves this one's values alone.
        EXPECT_EQ(effect->motionValues().speed, 1.0f);
    }
    destroy(other);
}

TEST_F(EffectFixture, ParticlesGatherOnTheOutline)
{
    // A square from a quarter to three quarters of the picture: its outline
    // in normalised units.
    const auto distanceToOutline = [](float x, float y)
    {
        // Coordinates are normalised to 0..1. Outside the square the distance is to the nearest
        // edge or corner; for example, (0.8, 0.8) gives hypot(0.05, 0.05), about 0.071. Inside, it
        // is the distance to the nearest side, so (0.5, 0.5) gives 0.25.
        const float dx = std::max({0.25f - x, x - 0.75f, 0.0f});
        const float dy = std::max({0.25f - y, y - 0.75f, 0.0f});
        if (dx > 0.0f || dy > 0.0f)
            return std::hypot(dx, dy);
        return std::min({x - 0.25f, 0.75f - x, y - 0.25f, 0.75f - y});
    };
    const auto medianDistance = [&]
    {
        // This is 2496 particles. Vertex positions are in clip space from -1 to 1, and x 0.5 + 0.5
        // maps them to 0..1. nth_element places the median at n / 2 without sorting the whole
        // vector.
        const int n = SkeinflyEffect::activeParticleCount(0.25f, 10000);
        std::vector<float> distances;
        for (int i = 0; i < n; ++i)
        {
            const auto& v = effect->swarm().particleVertices[static_cast<std::size_t>(i)];
            distances.push_back(distanceToOutline(v[0] * 0.5f + 0.5f, v[1] * 0.5f + 0.5f));
        }
        std::nth_element(distances.begin(), distances.begin() + n / 2, distances.end());
        return distances[static_cast<std::size_t>(n / 2)];
    };

    ASSERT_EQ(frame(*effect), FF_SUCCESS);
    const float start = medianDistance();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(frame(*effect), FF_SUCCESS);
    const float settled = medianDistance();
    // After 300 more frames, half the particles must lie within 0.05 of the outline and at least
    // twice as close as at the start.
    EXPECT_LT(settled, 0.05f) << "started at " << start;
    EXPECT_LT(settled, start * 0.5f);
}

// Both zero inputs and a null input entry must fail before anything is drawn or captured. The
// framebuffer must keep its exact bytes and the capture count must stay at zero.
TEST_F(EffectFixture, FrameWithoutAnInputDrawsNothing)
{
    const auto before = readPixels(host.framebuffer(), width, height);
    ProcessOpenGLStruct none{0, nullptr, host.framebuffer()};
    EXPECT_EQ(effect->ProcessOpenGL(&none), FF_FAIL);
    FFGLTextureStruct* missing[] = {nullptr};
    ProcessOpenGLStruct nullEntry{1, missing, host.framebuffer()};
    EXPECT_EQ(effect->ProcessOpenGL(&nullEntry), FF_FAIL);
    EXPECT_EQ(readPixels(host.framebuffer(), width, height), before);
    EXPECT_EQ(effect->captureCount(), 0u);
}

TEST_F(EffectFixture, ReleaseLeavesNoGLObjectBehind)
{
    // Names are handed out in order: all that an instance makes lies after
    // these probes. Released through DeInitGL (twice) and the destructor, as
    // code 19 does, or by the destructor alone, nothing may stay alive.
    GLuint probeBuffer = 0, probeTexture = 0, probeFramebuffer = 0, probeVertexArray = 0, probeRenderbuffer = 0;
    glGenBuffers(1, &probeBuffer);
    glGenTextures(1, &probeTexture);
    glGenFramebuffers(1, &probeFramebuffer);
    glGenVertexArrays(1, &probeVertexArray);
    glGenRenderbuffers(1, &probeRenderbuffer);
    const GLuint probeProgram = glCreateProgram();
    // Counts live names in the 63 names after a probe, which assumes an instance makes fewer than
    // that of each kind. Shaders are counted after the program probe because GL gives shaders and
    // programs one shared name space.
    const auto alive = [](GLboolean (*isName)(GLuint), GLuint probe)
    {
        int count = 0;
        for (GLuint name = probe + 1; name < probe + 64; ++name)
            count += isName(name) ? 1 : 0;
        return count;
    };
    struct Count
    {
        int programs, shaders, vertexArrays, buffers, framebuffers, textures, renderbuffers;
    };
    const auto count = [&]
    {
        return Count{alive(glIsProgram, probeProgram),          alive(glIsShader, probeProgram),
                     alive(glIsVertexArray, probeVertexArray),  alive(glIsBuffer, probeBuffer),
                     alive(glIsFramebuffer, probeFramebuffer),  alive(glIsTexture, probeTexture),
                     alive(glIsRenderbuffer, probeRenderbuffer)};
    };

    for (const bool deInitFirst : {true, false})
    {
        SCOPED_TRACE(deInitFirst ? "DeInitGL, then the destructor" : "the destructor alone");
        auto instance = makeEffect();
        ASSERT_EQ(frame(*instance), FF_SUCCESS);
        // The main and particle programs, the quad's and the particles' vertex
        // arrays and buffers, the sample target and its read-back buffer.
        const Count made = count();
        EXPECT_EQ(made.programs, 2);
        EXPECT_EQ(made.vertexArrays, 2);
        EXPECT_EQ(made.buffers, 4);
        EXPECT_EQ(made.framebuffers, 1);
        EXPECT_EQ(made.textures, 1);
        EXPECT_EQ(made.renderbuffers, 1);

        if (deInitFirst)
        {
            // A second DeInitGL, with nothing left to release, must still succeed.
            EXPECT_EQ(instance->DeInitGL(), FF_SUCCESS);
            EXPECT_EQ(instance->DeInitGL(), FF_SUCCESS);
        }
        instance.reset();
        const Count left = count();
        EXPECT_EQ(left.programs, 0);
        EXPECT_EQ(left.shaders, 0);
        EXPECT_EQ(left.vertexArrays, 0);
        EXPECT_EQ(left.buffers, 0);
        EXPECT_EQ(left.framebuffers, 0);
        EXPECT_EQ(left.textures, 0);
        EXPECT_EQ(left.renderbuffers, 0);
        // The releases must raise no GL error.
        EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    }
    glDeleteBuffers(1, &probeBuffer);
    glDeleteTextures(1, &probeTexture);
    glDeleteFramebuffers(1, &probeFramebuffer);
    glDeleteVertexArrays(1, &probeVertexArray);
    glDeleteRenderbuffers(1, &probeRenderbuffer);
    glDeleteProgram(probeProgram);
}

TEST_F(EffectFixture, TracedOutlineLiesOnTheShape)
{
    // The fixture's square spans a quarter to three quarters of the picture.
    // At scale 0.25 the sample is 32 x 32 for 128 x 96 (24 rounded up): the
    // outline must still land on the square, within a sample texel.
    for (const float scale : {1.0f, 0.25f, 0.3f})
    {
        set(*effect, "Sample scale", scale);
        set(*effect, "update", 1.0f);
        // "update" is set at each scale, so every frame traces afresh at that scale.
        ASSERT_EQ(frame(*effect), FF_SUCCESS);
        // The single box traces to exactly one path.
        ASSERT_EQ(effect->outlines().shapePaths().size(), 1u) << scale;
        int sampleWidth = 0, sampleHeight = 0;
        SamplePass::sampleSize(width, height, scale, sampleWidth, sampleHeight);
        const float texelX = 1.0f / static_cast<float>(sampleWidth);
        const float texelY = 1.0f / static_cast<float>(sampleHeight);
        float minX = 1, minY = 1, maxX = 0, maxY = 0;
        for (const auto& p : effect->outlines().shapePaths().front().points)
        {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // With a 32-texel sample, 1.5 texels is about 0.047 of the picture's width or height.
        EXPECT_NEAR(minX, 0.25f, 1.5f * texelX) << scale;
        EXPECT_NEAR(maxX, 0.75f, 1.5f * texelX) << scale;
        EXPECT_NEAR(minY, 0.25f, 1.5f * texelY) << scale;
        EXPECT_NEAR(maxY, 0.75f, 1.5f * texelY) << scale;
    }
}
