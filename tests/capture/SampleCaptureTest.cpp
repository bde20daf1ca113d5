// The whole capture through a real effect instance: the sample pass through
// the main program, the read-back and the tracing.
#include "GLTest.h"
#include "SkeinflyEffect.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// An RGBA picture, opaque black with a white box (inclusive texel ranges).
std::vector<unsigned char> pictureWithBox(int width, int height, int x0, int y0, int x1, int y1)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width * height * 4), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            auto* texel = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
            texel[0] = texel[1] = texel[2] = inside ? 255 : 0;
            texel[3] = 255;
        }
    return rgba;
}
} // namespace

// A host of viewportWidth x viewportHeight: its own framebuffer bound for
// drawing and reading, its viewport set, and an effect initialised in it.
class SampleCaptureTest : public GLTest
{
protected:
    static constexpr int viewportWidth = 256;
    static constexpr int viewportHeight = 160;

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        hostTexture = makeTexture(viewportWidth, viewportHeight, {});
        glGenFramebuffers(1, &hostFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hostTexture, 0);
        glViewport(0, 0, viewportWidth, viewportHeight);

        effect = std::make_unique<SkeinflyEffect>();
        const FFGLViewportStruct viewport{0, 0, viewportWidth, viewportHeight};
        effect->InitGL(&viewport);
        ASSERT_NE(effect->mainProgram.name(), 0u) << "the main program did not build";
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            if (effect)
                effect->DeInitGL();
            effect.reset();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &hostFramebuffer);
            glDeleteTextures(1, &hostTexture);
            glDeleteTextures(1, &inputTexture);
        }
        GLTest::TearDown();
    }

    void setInput(int width, int height, const std::vector<unsigned char>& rgba)
    {
        glDeleteTextures(1, &inputTexture);
        inputTexture = makeTexture(width, height, rgba);
        input = {static_cast<FFUInt32>(width), static_cast<FFUInt32>(height), static_cast<FFUInt32>(width),
                 static_cast<FFUInt32>(height), inputTexture};
    }

    void capture(float sampleScale, bool singleShape = false)
    {
        FFGLTextureStruct* inputs[] = {&input};
        const ProcessOpenGLStruct frame{1, inputs, hostFramebuffer};
        effect->capture.renderSample(*effect, &frame, sampleScale, 0.05f);
        effect->capture.traceShapes(effect->capture.sampleTarget.textureInfo().Handle, singleShape);
    }

    // The state the rest of the frame relies on.
    void expectHostStateBack()
    {
        EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(hostFramebuffer));
        EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    }

    GLuint hostTexture = 0;
    GLuint hostFramebuffer = 0;
    GLuint inputTexture = 0;
    FFGLTextureStruct input{};
    std::unique_ptr<SkeinflyEffect> effect;
};

// The box covers the middle half of the picture; the 64 x 48 sample (160 / 4
// rounded up to 48) is stretched over the whole picture, so the outline runs
// from the first to the last sample texel whose centre falls in the box.
TEST_F(SampleCaptureTest, TracesTheInputsShapeInTheSample)
{
    setInput(viewportWidth, viewportHeight, pictureWithBox(viewportWidth, viewportHeight, 64, 40, 191, 119));
    capture(0.25f);
    expectHostStateBack();
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(effect->capture.sampleTarget.framebuffer()));

    EXPECT_EQ(effect->capture.sampleTarget.width(), 64u);
    EXPECT_EQ(effect->capture.sampleTarget.height(), 48u);
    ASSERT_EQ(effect->capture.approxContours.size(), 1u);
    EXPECT_EQ(cv::boundingRect(effect->capture.approxContours[0]), cv::Rect(16, 12, 32, 24));
    ASSERT_EQ(effect->capture.shapePaths.size(), 1u);
    const ShapePath& path = effect->capture.shapePaths[0];
    EXPECT_FLOAT_EQ(path.length, 2.0f * (31.0f / 64.0f + 23.0f / 48.0f));
    EXPECT_EQ(path.weight, 1.0f);
    EXPECT_GE(path.points.size(), 999u);
}

// Rows and columns of the sample beyond the host's viewport are never drawn:
// they stay empty instead of adding outlines of whatever the texture held.
TEST_F(SampleCaptureTest, SampleBeyondTheViewportStaysEmpty)
{
    const FFGLViewportStruct viewport{0, 0, 200, 100};
    effect->Resize(&viewport);
    glViewport(0, 0, 200, 100);
    setInput(200, 100, pictureWithBox(200, 100, 0, 0, 199, 99));
    capture(1.0f);
    expectHostStateBack();

    EXPECT_EQ(effect->capture.sampleTarget.width(), 208u);
    EXPECT_EQ(effect->capture.sampleTarget.height(), 112u);
    ASSERT_EQ(effect->capture.approxContours.size(), 1u);
    EXPECT_EQ(cv::boundingRect(effect->capture.approxContours[0]), cv::Rect(0, 0, 200, 100));
}

TEST_F(SampleCaptureTest, SameSizeKeepsTheTargetAndANewSizeReplacesIt)
{
    setInput(viewportWidth, viewportHeight, pictureWithBox(viewportWidth, viewportHeight, 64, 40, 191, 119));
    capture(0.25f);
    const GLuint framebuffer = effect->capture.sampleTarget.framebuffer();
    capture(0.25f, true);
    EXPECT_EQ(effect->capture.sampleTarget.framebuffer(), framebuffer);
    EXPECT_EQ(effect->capture.shapePaths.size(), 1u);

    capture(0.5f);
    expectHostStateBack();
    EXPECT_EQ(effect->capture.sampleTarget.width(), 128u);
    EXPECT_EQ(effect->capture.sampleTarget.height(), 80u);
    EXPECT_GE(effect->capture.readbackBuffer.size(), 128u * 80u);
    ASSERT_EQ(effect->capture.shapePaths.size(), 1u);
}

// Scales that leave no sample, and a sample larger than GL can hold, end
// with no paths (the previous ones gone) and the host's state intact.
class NoSampleTest : public SampleCaptureTest, public testing::WithParamInterface<float>
{
};

TEST_P(NoSampleTest, LeavesNoPaths)
{
    setInput(viewportWidth, viewportHeight, pictureWithBox(viewportWidth, viewportHeight, 64, 40, 191, 119));
    capture(0.25f);
    ASSERT_EQ(effect->capture.shapePaths.size(), 1u);

    capture(GetParam());
    expectHostStateBack();
    EXPECT_EQ(effect->capture.sampleTarget.framebuffer(), 0u);
    EXPECT_TRUE(effect->capture.approxContours.empty());
    EXPECT_TRUE(effect->capture.shapePaths.empty());
    EXPECT_EQ(effect->capture.totalLength, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, NoSampleTest,
                         testing::Values(0.0f, 0.001f, -1.0f, std::numeric_limits<float>::quiet_NaN()));

TEST_F(SampleCaptureTest, SampleLargerThanGLAllowsLeavesNoPaths)
{
    setInput(viewportWidth, viewportHeight, pictureWithBox(viewportWidth, viewportHeight, 64, 40, 191, 119));
    capture(0.25f);
    ASSERT_EQ(effect->capture.shapePaths.size(), 1u);

    const auto tooWide = static_cast<FFUInt32>(integer(GL_MAX_TEXTURE_SIZE)) + 16u;
    const FFGLViewportStruct viewport{0, 0, tooWide, viewportHeight};
    effect->Resize(&viewport);
    capture(1.0f);
    expectHostStateBack();
    EXPECT_EQ(effect->capture.sampleTarget.framebuffer(), 0u);
    EXPECT_TRUE(effect->capture.shapePaths.empty());
}
