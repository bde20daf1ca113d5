// What a careless or hostile host may send: values outside every range,
// odd and changing sizes, broken input records, pictures full of detail.
// Expected everywhere: the documented answer, no GL error, and nothing but
// finite numbers in the particle data that reaches the GPU.
#include "EffectFixture.h"
#include "LoadedModule.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Covers NaN, both infinities, values far out of range, values just out of range (-1 and 2), both
// ends of [0,1], and the smallest denormal.
constexpr float badValues[] = {NAN,   INFINITY, -INFINITY, 1e30f, -1e30f,
                               -1.0f, 2.0f,     0.0f,      1.0f,  std::numeric_limits<float>::denorm_min()};

// The particle data as uploaded: read back from the GL buffers themselves.
bool uploadedDataIsFinite(const SkeinflyEffect& effect, std::string& where)
{
    // Pairs each particle buffer with the name a failure reports.
    const struct
    {
        GLuint buffer;
        const char* name;
    } buffers[] = {{effect.particleBuffers().vertexBuffer(), "vertex"},
                   {effect.particleBuffers().attributeBuffer(), "attribute"}};
    for (const auto& b : buffers)
    {
        glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
        GLint bytes = 0;
        // GL reports the size in bytes; dividing by sizeof(float) drops any partial float at the
        // end.
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        std::vector<float> values(static_cast<std::size_t>(bytes) / sizeof(float));
        // An empty buffer is not read, since it holds nothing to check.
        if (!values.empty())
            glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, values.data());
        // Unbinds before the check, so an early return also leaves no buffer bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Stops at the first non-finite float and reports its place, for example "vertex float
        // 12".
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!std::isfinite(values[i]))
            {
                where = std::string(b.name) + " float " + std::to_string(i);
                return false;
            }
    }
    return true;
}
} // namespace

TEST_F(EffectFixture, EveryParameterSurvivesEveryBadValue)
{
    int tried = 0;
    // Each parameter gets a fresh instance, so bad values left on one parameter do not mix into
    // the next.
    for (FFUInt32 id = 0; id < effect->GetNumParams(); ++id)
    {
        auto instance = makeEffect();
        // Auto update on: the bad value also goes through a capture each frame.
        if (static_cast<int>(id) != param("Auto update"))
            set(*instance, "Auto update", 1.0f);
        // The values are set in turn on the same instance, so each one is tried after all those
        // before it.
        for (float value : badValues)
        {
            set(*instance, static_cast<int>(id), value);
            // Two frames: a capture's read-back lands a frame later, so the second frame traces
            // what the first sampled.
            for (int f = 0; f < 2; ++f)
                ASSERT_EQ(frame(*instance), FF_SUCCESS) << "parameter " << id << " = " << value;
            std::string where;
            EXPECT_TRUE(uploadedDataIsFinite(*instance, where))
                << "parameter " << id << " = " << value << ": " << where;
            // drainErrors must report GL_NO_ERROR after each value, so an error cannot hide behind
            // a later one.
            EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR)) << "parameter " << id << " = " << value;
            ++tried;
        }
        destroy(instance);
    }
    // Records the number of tries, parameters × 10 values, as a property in gtest's output.
    RecordProperty("bad_values_tried", tried);
}

TEST_F(EffectFixture, AllMotionValuesBrokenAtOnce)
{
    for (float value : {NAN, INFINITY, -1e30f})
    {
        // The first four parameter ids are all set to the same value together.
        for (int id : {0, 1, 2, 3})
            set(*effect, id, value);
        // Five frames, so the broken values act over several steps, not just one.
        for (int f = 0; f < 5; ++f)
            ASSERT_EQ(frame(*effect), FF_SUCCESS);
        std::string where;
        EXPECT_TRUE(uploadedDataIsFinite(*effect, where)) << value << ": " << where;
    }
}

TEST_F(EffectFixture, BrokenInputRecords)
{
    struct Case
    {
        FFGLTextureStruct texture;
        const char* what;
    };
    // The fields follow FFGLTextureStruct's order: width, height, hardware width, hardware height,
    // handle.
    const Case cases[] = {
        {{width, height, 0, 0, 0}, "hardware size 0"},
        {{0, 0, width, height, 0}, "picture size 0"},
        {{1, 1, 1, 1, 0}, "1 x 1"},
        {{width, height, width, height, 0}, "texture name 0"},
        {{width, height, width * 4, height * 4, 0}, "picture in a corner of a larger texture"},
    };
    for (Case c : cases)
    {
        // Every case but one gets the real input texture, so only "texture name 0" sends handle 0.
        if (std::string(c.what) != "texture name 0")
            c.texture.Handle = input.record().Handle;
        set(*effect, "update", 1.0f);
        FFGLTextureStruct* inputs[] = {&c.texture};
        // One input texture, drawn into the host's framebuffer.
        ProcessOpenGLStruct record{1, inputs, host.framebuffer()};
        EXPECT_EQ(effect->ProcessOpenGL(&record), FF_SUCCESS) << c.what;
        std::string where;
        EXPECT_TRUE(uploadedDataIsFinite(*effect, where)) << c.what << ": " << where;
        EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
}

TEST_F(EffectFixture, ViewportsOfEveryOddSizeAndAResizeEveryFrame)
{
    // Zero, one-texel, odd, larger-than-HD and very tall sizes, plus a zero width with a nonzero
    // height.
    const FFUInt32 sizes[][2] = {{0, 0}, {1, 1}, {17, 9}, {1921, 1079}, {3, 4000}, {128, 96}, {0, 96}};
    set(*effect, "Auto update", 1.0f);
    // Scale 0 takes no sample at all; each scale meets every size, with a resize before each
    // frame.
    for (const float scale : {0.0f, 0.25f, 1.0f})
    {
        set(*effect, "Sample scale", scale);
        for (const auto& size : sizes)
        {
            const FFGLViewportStruct viewport{0, 0, size[0], size[1]};
            ASSERT_EQ(effect->Resize(&viewport), FF_SUCCESS);
            ASSERT_EQ(frame(*effect), FF_SUCCESS) << size[0] << " x " << size[1] << " at scale " << scale;
            EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR))
                << size[0] << " x " << size[1] << " at scale " << scale;
        }
    }
    // An instance made at 0 x 0 works too.
    const FFGLViewportStruct empty{0, 0, 0, 0};
    // Made outside the fixture, so its parameters are set to their defaults here before InitGL.
    SkeinflyEffect tiny;
    for (const auto& info : tiny.ParamInfos())
        tiny.SetFloatParameter(info.ID, info.defaultValue);
    ASSERT_EQ(tiny.InitGL(&empty), FF_SUCCESS);
    EXPECT_EQ(frame(tiny), FF_SUCCESS);
    // A 0 x 0 viewport must yield no shape paths.
    EXPECT_TRUE(tiny.outlines().shapePaths().empty());
    tiny.DeInitGL();
}

TEST_F(EffectFixture, ThousandsOfTinyShapes)
{
    // A dot every third texel in both directions: over a thousand outlines.
    setPicture(TestPicture(width, height).paint([](int x, int y) { return x % 3 == 0 && y % 3 == 0; }));
    set(*effect, "Sample scale", 1.0f);
    set(*effect, "Auto update", 1.0f);
    // Both outline modes, so Single Shape must also keep over a thousand contours.
    for (float single : {0.0f, 1.0f})
    {
        set(*effect, "Single Shape", single);
        // Three frames, so the captured dots are traced before the count.
        for (int f = 0; f < 3; ++f)
            ASSERT_EQ(frame(*effect), FF_SUCCESS);
        EXPECT_GT(effect->outlines().approxContours().size(), 1000u);
        std::string where;
        EXPECT_TRUE(uploadedDataIsFinite(*effect, where)) << where;
    }
}
