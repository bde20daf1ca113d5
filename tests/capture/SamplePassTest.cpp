// The whole capture with a real effect's main program: the sample pass, the
// read-back and the tracing; and the sample size rule.
#include "SamplePass.h"

#include "GLTest.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "OutlineTracer.h"
#include "SkeinflyEffect.h"
#include "TestPicture.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace
{
// A sample scale as part of a test name: 0_25, Minus0_5, NaN.
std::string scaleName(float scale)
{
    if (std::isnan(scale))
        return "NaN";
    if (std::isinf(scale))
        return scale > 0 ? "Infinity" : "MinusInfinity";
    if (scale == std::numeric_limits<float>::max())
        return "LargestFloat";
    std::ostringstream text;
    text << std::fabs(scale);
    std::string name = (scale < 0 ? "Minus" : "") + text.str();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
} // namespace

// A host of viewportWidth x viewportHeight: its own framebuffer bound for
// drawing and reading, its viewport set, and an effect initialised in it.
// The pass leaves what it binds for the effect's frame to put back (the
// frame's state is checked in tests/effect); these tests check what it
// draws, reads and traces, and that GL raised no error.
class SamplePassTest : public GLTest
{
protected:
    static constexpr int viewportWidth = 256;
    static constexpr int viewportHeight = 160;

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(host.create(viewportWidth, viewportHeight));

        effect = std::make_unique<SkeinflyEffect>();
        const FFGLViewportStruct viewport{0, 0, viewportWidth, viewportHeight};
        effect->InitGL(&viewport);
        ASSERT_NE(effect->mainProgram().name(), 0u) << "the main program did not build";
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            glUseProgram(0);
            glBindTexture(GL_TEXTURE_2D, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            pass.release();
            if (effect)
                effect->DeInitGL();
            effect.reset();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            host.release();
            input.release();
        }
        GLTest::TearDown();
    }

    // Opaque black with a white box over the middle half: texels 64 to 191
    // across, 40 to 119 up.
    static TestPicture middleBox()
    {
        TestPicture picture(viewportWidth, viewportHeight, TestPicture::black);
        picture.box(64, 40, 192, 120);
        return picture;
    }

    void capture(float sampleScale, bool singleShape = false)
    {
        pass.render(*effect, input.record(), sampleScale, 0.05f);
        sample = pass.readBack();
        tracer.traceImage(sample.bytes, sample.width, sample.height, singleShape);
    }

    void expectNoGLError() { EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR)); }

    HostFramebuffer host;
    InputTexture input;
    // The effect whose main program draws the sample.
    std::unique_ptr<SkeinflyEffect> effect;
    SamplePass pass;
    SamplePass::Image sample;
    OutlineTracer tracer;
};

// The box covers the middle half of the picture; the 64 x 48 sample (160 / 4
// rounded up to 48) is stretched over the whole picture, so the outline runs
// from the first to the last sample texel whose centre falls in the box.
TEST_F(SamplePassTest, TracesTheInputsShapeInTheSample)
{
    input.create(middleBox());
    capture(0.25f);
    expectNoGLError();

    EXPECT_EQ(pass.target().width(), 64u);
    EXPECT_EQ(pass.target().height(), 48u);
    ASSERT_EQ(tracer.approxContours().size(), 1u);
    EXPECT_EQ(cv::boundingRect(tracer.approxContours()[0]), cv::Rect(16, 12, 32, 24));
    ASSERT_EQ(tracer.shapePaths().size(), 1u);
    const ShapePath& path = tracer.shapePaths()[0];
    EXPECT_FLOAT_EQ(path.length, 2.0f * (31.0f / 64.0f + 23.0f / 48.0f));
    EXPECT_EQ(path.weight, 1.0f);
    EXPECT_GE(path.points.size(), 999u);
}

// A grey disc on a darker grey: both levels lie below the default threshold,
// so "Levels" finds no shape at all, while "Edges" finds the disc's border,
// as one closed outline (two, with the inner side of the traced edge) that
// goes all the way round and keeps to the border; a threshold above the
// disc's contrast finds nothing. At scale 0.5 a sample texel is two of the
// picture's, so the disc's centre (128, 80) and radius 50 are halved.
TEST_F(SamplePassTest, EdgesOutlineADiscThatLevelsCannotSee)
{
    const TestPicture::Texel ground{40, 40, 40, 255};
    const TestPicture::Texel disc{120, 120, 120, 255};
    input.create(TestPicture(viewportWidth, viewportHeight, ground)
                     .paint([](int x, int y) { return std::hypot(x + 0.5 - 128.0, y + 0.5 - 80.0) <= 50.0; }, disc));
    const float defaultThreshold = 0.5f;

    capture(0.5f);
    EXPECT_TRUE(tracer.shapePaths().empty()) << "the disc's level is below the threshold";

    pass.render(*effect, input.record(), 0.5f, 0.05f, true);
    sample = pass.readBack();
    expectNoGLError();
    ASSERT_EQ(sample.width, 128);
    ASSERT_EQ(sample.height, 80);
    for (const bool singleShape : {false, true})
    {
        SCOPED_TRACE(singleShape ? "outer outlines only" : "every outline");
        tracer.traceEdges(sample.bytes, sample.width, sample.height, defaultThreshold, singleShape);
        ASSERT_FALSE(tracer.shapePaths().empty());
        EXPECT_LE(tracer.shapePaths().size(), singleShape ? 1u : 2u);
        // Every point near the border (the traced edge is a pixel wider on
        // each side, its outlines simplified to within 3 pixels), and the
        // points round it in every tenth of a turn.
        std::vector<bool> turnCovered(10, false);
        for (const auto& path : tracer.shapePaths())
            for (const auto& p : path.points)
            {
                const double dx = p.x * sample.width - 64.0;
                const double dy = p.y * sample.height - 40.0;
                ASSERT_NEAR(std::hypot(dx, dy), 25.0, 4.0) << p.x << ", " << p.y;
                const double turn = std::atan2(dy, dx) / (2.0 * std::acos(-1.0)) + 0.5;
                turnCovered[std::min<std::size_t>(9, static_cast<std::size_t>(turn * 10.0))] = true;
            }
        EXPECT_EQ(std::count(turnCovered.begin(), turnCovered.end(), true), 10);
    }

    tracer.traceEdges(sample.bytes, sample.width, sample.height, 1.0f, false);
    EXPECT_TRUE(tracer.shapePaths().empty()) << "the disc's contrast is below the highest threshold";
}

// Rows and columns of the sample beyond the host's viewport are never drawn:
// they stay empty instead of adding outlines of whatever the texture held.
TEST_F(SamplePassTest, SampleBeyondTheViewportStaysEmpty)
{
    const FFGLViewportStruct viewport{0, 0, 200, 100};
    effect->Resize(&viewport);
    glViewport(0, 0, 200, 100);
    input.create(TestPicture(200, 100, TestPicture::white));
    capture(1.0f);
    expectNoGLError();

    EXPECT_EQ(pass.target().width(), 208u);
    EXPECT_EQ(pass.target().height(), 112u);
    ASSERT_EQ(tracer.approxContours().size(), 1u);
    EXPECT_EQ(cv::boundingRect(tracer.approxContours()[0]), cv::Rect(0, 0, 200, 100));
}

TEST_F(SamplePassTest, SameSizeKeepsTheTargetAndANewSizeReplacesIt)
{
    input.create(middleBox());
    capture(0.25f);
    const GLuint framebuffer = pass.target().framebuffer();
    capture(0.25f, true);
    EXPECT_EQ(pass.target().framebuffer(), framebuffer);
    EXPECT_EQ(tracer.shapePaths().size(), 1u);

    capture(0.5f);
    expectNoGLError();
    EXPECT_EQ(pass.target().width(), 128u);
    EXPECT_EQ(pass.target().height(), 80u);
    EXPECT_EQ(sample.width, 128);
    EXPECT_EQ(sample.height, 80);
    ASSERT_EQ(tracer.shapePaths().size(), 1u);
}

// Scales that leave no sample, and a sample larger than GL can hold, end
// with no paths (the previous ones gone) and no GL error.
class NoSampleTest : public SamplePassTest, public testing::WithParamInterface<float>
{
};

TEST_P(NoSampleTest, LeavesNoPaths)
{
    input.create(middleBox());
    capture(0.25f);
    ASSERT_EQ(tracer.shapePaths().size(), 1u);

    capture(GetParam());
    expectNoGLError();
    EXPECT_EQ(pass.target().framebuffer(), 0u);
    EXPECT_TRUE(tracer.approxContours().empty());
    EXPECT_TRUE(tracer.shapePaths().empty());
    EXPECT_EQ(tracer.totalLength(), 0.0f);
    EXPECT_EQ(sample.bytes, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scales, NoSampleTest,
                         testing::Values(0.0f, 0.001f, -1.0f, std::numeric_limits<float>::quiet_NaN()),
                         [](const testing::TestParamInfo<float>& info) { return scaleName(info.param); });

TEST_F(SamplePassTest, SampleLargerThanGLAllowsLeavesNoPaths)
{
    input.create(middleBox());
    capture(0.25f);
    ASSERT_EQ(tracer.shapePaths().size(), 1u);

    const auto tooWide = static_cast<FFUInt32>(glInteger(GL_MAX_TEXTURE_SIZE)) + 16u;
    const FFGLViewportStruct viewport{0, 0, tooWide, viewportHeight};
    effect->Resize(&viewport);
    capture(1.0f);
    expectNoGLError();
    EXPECT_EQ(pass.target().framebuffer(), 0u);
    EXPECT_TRUE(tracer.shapePaths().empty());
}

struct SampleSizeCase
{
    FFUInt32 viewportWidth;
    FFUInt32 viewportHeight;
    float scale;
    int width;
    int height;
};

// The row in words rather than gtest's byte dump, for a failure message.
void PrintTo(const SampleSizeCase& c, std::ostream* out)
{
    *out << c.viewportWidth << "x" << c.viewportHeight << " at " << c.scale << ": " << c.width << "x" << c.height;
}

// The row as a test name: 1920x1080At0_25.
std::string sampleSizeName(const testing::TestParamInfo<SampleSizeCase>& info)
{
    const SampleSizeCase& c = info.param;
    return std::to_string(c.viewportWidth) + "x" + std::to_string(c.viewportHeight) + "At" + scaleName(c.scale);
}

class SampleSizeTest : public testing::TestWithParam<SampleSizeCase>
{
};

TEST_P(SampleSizeTest, ScalesAndRoundsUpToSixteen)
{
    const SampleSizeCase& c = GetParam();
    int width = -1;
    int height = -1;
    SamplePass::sampleSize(c.viewportWidth, c.viewportHeight, c.scale, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Viewports, SampleSizeTest,
    testing::Values(SampleSizeCase{1920, 1080, 0.25f, 480, 272}, SampleSizeCase{1280, 720, 0.25f, 320, 192},
                    SampleSizeCase{1920, 1080, 1.0f, 1920, 1088}, SampleSizeCase{100, 100, 0.01f, 16, 16},
                    // Too small, NaN or negative: no sample.
                    SampleSizeCase{1920, 1080, 0.0001f, 0, 0}, SampleSizeCase{1920, 1080, 0.0f, 0, 0},
                    SampleSizeCase{1920, 1080, -0.5f, 0, 0},
                    SampleSizeCase{1920, 1080, std::numeric_limits<float>::quiet_NaN(), 0, 0},
                    // Beyond 1: no more than the viewport.
                    SampleSizeCase{1920, 1080, 7.5f, 1920, 1088},
                    SampleSizeCase{1920, 1080, std::numeric_limits<float>::infinity(), 1920, 1088},
                    SampleSizeCase{1920, 1080, std::numeric_limits<float>::max(), 1920, 1088},
                    // A viewport side beyond the int range is held to its largest multiple of 16.
                    SampleSizeCase{4294967295u, 1080, 1.0f, 2147483632, 1088}),
    sampleSizeName);
