// Captures whose read-back comes back a frame later: what they trace, when,
// and how often. The host here finishes its GPU work after every frame (a
// GPU that keeps up), so a queued read has always landed by the next frame.
#include "EffectFixture.h"

#include <string>

namespace
{
// Two pictures with different outlines.
TestPicture oneBox(int w, int h)
{
    return TestPicture(w, h, TestPicture::black).box(w / 4, h / 4, 3 * w / 4, 3 * h / 4);
}
TestPicture twoBoxes(int w, int h)
{
    return TestPicture(w, h, TestPicture::black).box(8, 8, w / 3, h / 2).box(w / 2, h / 3, w - 10, h - 6);
}
TestPicture ring(int w, int h)
{
    return TestPicture(w, h, TestPicture::black)
        .paint(
            [&](int x, int y)
            {
                const int dx = 2 * x - w, dy = 2 * y - h;
                const int r2 = dx * dx + dy * dy;
                return r2 < h * h * 3 / 4 && r2 > h * h / 5;
            });
}

// The outlines and paths of an instance, for comparing two of them.
struct Outlines
{
    std::vector<std::vector<cv::Point>> contours;
    std::vector<std::vector<juce::Point<float>>> paths;
    std::vector<float> weights;

    explicit Outlines(const SkeinflyEffect& effect) : contours(effect.outlines().approxContours())
    {
        for (const auto& path : effect.outlines().shapePaths())
        {
            paths.push_back(path.points);
            weights.push_back(path.weight);
        }
    }
    bool operator==(const Outlines& other) const
    {
        return contours == other.contours && paths == other.paths && weights == other.weights;
    }
};
} // namespace

class AsyncCaptureTest : public EffectFixture
{
protected:
    // A frame as a host whose GPU keeps up sends it.
    void finishedFrame(SkeinflyEffect& instance)
    {
        ASSERT_EQ(frame(instance), FF_SUCCESS);
        glFinish();
    }

    // The outlines a fresh instance traces from picture on its first frame,
    // the one capture that waits for its read-back.
    Outlines tracedAtOnce(const TestPicture& picture, bool singleShape)
    {
        setPicture(picture);
        auto fresh = makeEffect();
        set(*fresh, "Single Shape", singleShape ? 1.0f : 0.0f);
        EXPECT_EQ(frame(*fresh), FF_SUCCESS);
        EXPECT_EQ(fresh->traceCount(), 1u);
        Outlines outlines(*fresh);
        destroy(fresh);
        return outlines;
    }
};

TEST_F(AsyncCaptureTest, WhatAFrameAsksForIsTracedByTheNextAsASynchronousTraceWould)
{
    struct Ask
    {
        const char* name;
        float update, autoUpdate, singleShape;
    };
    const Ask asks[] = {
        {"the update event", 1.0f, 0.0f, 0.0f},
        {"Auto update", 0.0f, 1.0f, 0.0f},
        {"Single Shape turned on", 0.0f, 0.0f, 1.0f},
        {"update with Single Shape on", 1.0f, 0.0f, 1.0f},
    };
    const Outlines first = tracedAtOnce(oneBox(width, height), false);
    for (const auto& ask : asks)
    {
        SCOPED_TRACE(ask.name);
        const bool single = ask.singleShape > 0.5f;
        const Outlines expected = tracedAtOnce(twoBoxes(width, height), single);
        ASSERT_FALSE(expected == first);

        setPicture(oneBox(width, height));
        auto instance = makeEffect();
        finishedFrame(*instance);
        EXPECT_TRUE(Outlines(*instance) == first);

        // The frame that asks sees the new picture; its outlines come with
        // the next frame, which asks for nothing (events are one frame long).
        setPicture(twoBoxes(width, height));
        set(*instance, "update", ask.update);
        set(*instance, "Auto update", ask.autoUpdate);
        set(*instance, "Single Shape", ask.singleShape);
        finishedFrame(*instance);
        set(*instance, "update", 0.0f);
        finishedFrame(*instance);
        EXPECT_TRUE(Outlines(*instance) == expected);
        EXPECT_EQ(instance->traceCount(), 2u);

        // Settled: more frames change nothing.
        finishedFrame(*instance);
        EXPECT_TRUE(Outlines(*instance) == expected);
        destroy(instance);
    }
}

TEST_F(AsyncCaptureTest, AStillPictureIsTracedOnce)
{
    set(*effect, "Auto update", 1.0f);
    for (int k = 0; k < 6; ++k)
        finishedFrame(*effect);
    EXPECT_EQ(effect->captureCount(), 6u);
    EXPECT_EQ(effect->traceCount(), 1u) << "the same sample, traced again";

    // A new picture is traced once, then stands still again.
    setPicture(ring(width, height));
    for (int k = 0; k < 4; ++k)
        finishedFrame(*effect);
    EXPECT_EQ(effect->traceCount(), 2u);

    // The same picture in the other outline mode is a new trace.
    set(*effect, "Single Shape", 1.0f);
    for (int k = 0; k < 3; ++k)
        finishedFrame(*effect);
    EXPECT_EQ(effect->traceCount(), 3u);
    EXPECT_TRUE(Outlines(*effect) == tracedAtOnce(ring(width, height), true));
}

// "Outline source" changes what a sample means: switching it captures at
// once, and the same still picture traced for edges is a new trace; so is
// one under another "Threshold", which the edges take when they are traced.
TEST_F(AsyncCaptureTest, TheOutlineSourceAndTheEdgesThresholdMakeANewTrace)
{
    setPicture(ring(width, height));
    finishedFrame(*effect);
    const Outlines levels(*effect);
    ASSERT_FALSE(levels.contours.empty());

    set(*effect, "Outline source", 1.0f);
    finishedFrame(*effect);
    EXPECT_EQ(effect->captureCount(), 2u) << "the change of source asks for a capture";
    finishedFrame(*effect);
    EXPECT_EQ(effect->traceCount(), 2u);
    const Outlines edges(*effect);
    ASSERT_FALSE(edges.contours.empty());
    EXPECT_FALSE(edges == levels);

    set(*effect, "Auto update", 1.0f);
    for (int k = 0; k < 3; ++k)
        finishedFrame(*effect);
    EXPECT_EQ(effect->traceCount(), 2u) << "the same picture for the same edges";
    set(*effect, "Threshold", 0.99f);
    for (int k = 0; k < 3; ++k)
        finishedFrame(*effect);
    EXPECT_EQ(effect->traceCount(), 3u) << "the same picture under another threshold";

    set(*effect, "Outline source", 0.0f);
    set(*effect, "Threshold", 0.5f);
    for (int k = 0; k < 3; ++k)
        finishedFrame(*effect);
    EXPECT_TRUE(Outlines(*effect) == levels);
}

TEST_F(AsyncCaptureTest, AfterABurstOfPicturesTheNewestWins)
{
    // A host that never waits: reads queue up behind the GPU while the
    // picture changes every frame, more of them than the ring has slots.
    set(*effect, "Auto update", 1.0f);
    const TestPicture pictures[] = {twoBoxes(width, height), ring(width, height), oneBox(width, height)};
    for (int k = 0; k < 9; ++k)
    {
        setPicture(pictures[k % 3]);
        ASSERT_EQ(frame(*effect), FF_SUCCESS);
    }
    setPicture(ring(width, height));
    finishedFrame(*effect);
    set(*effect, "Auto update", 0.0f);
    finishedFrame(*effect);
    EXPECT_TRUE(Outlines(*effect) == tracedAtOnce(ring(width, height), false));
    EXPECT_FALSE(effect->sampling().readBacks().pending());
}

TEST_F(AsyncCaptureTest, ACaptureWithoutASampleClearsThePathsOnTheNextFrame)
{
    finishedFrame(*effect);
    ASSERT_FALSE(effect->outlines().shapePaths().empty());
    set(*effect, "Auto update", 1.0f);
    finishedFrame(*effect);
    set(*effect, "Sample scale", 0.0f);
    finishedFrame(*effect);
    finishedFrame(*effect);
    EXPECT_TRUE(effect->outlines().shapePaths().empty());
    EXPECT_FALSE(effect->sampling().readBacks().pending());
}

TEST_F(AsyncCaptureTest, ReleaseDeletesTheReadBackBuffers)
{
    set(*effect, "Auto update", 1.0f);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(frame(*effect), FF_SUCCESS);
    const auto names = effect->sampling().readBacks().bufferNames();
    int made = 0;
    for (const GLuint name : names)
        made += glIsBuffer(name) == GL_TRUE;
    EXPECT_GT(made, 0);
    effect->DeInitGL();
    for (const GLuint name : names)
        EXPECT_FALSE(name != 0 && glIsBuffer(name)) << "buffer " << name;
    EXPECT_FALSE(effect->sampling().readBacks().pending());
    // Harmless twice.
    effect->DeInitGL();
}
