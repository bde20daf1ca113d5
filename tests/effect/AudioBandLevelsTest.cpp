// The spectrum as the particles show it: gain, limits, smoothing, and what
// becomes of values no magnitude can be.
#include "AudioBandLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// NaN and infinity stand for magnitudes no spectrum can hold; each must end as a level of 0, or as
// the default gain.
constexpr float noNumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// Gives every band the same magnitude, so any band can be checked against one expected level.
std::array<float, AudioBandLevels::bands> flat(float value)
{
    std::array<float, AudioBandLevels::bands> magnitudes;
    magnitudes.fill(value);
    return magnitudes;
}
} // namespace

TEST(AudioBandLevels, GainSpansFourOrdersAroundOne)
{
    struct Case
    {
        float gain, factor;
    };
    // The expected factors follow 10 to the power 4·gain − 2: 0 gives 0.01, 0.5 gives 1, 1 gives
    // 100; gains outside [0,1] hold at the ends, and NaN counts as 0.5.
    for (const Case c : {Case{0.0f, 0.01f}, Case{0.25f, 0.1f}, Case{0.5f, 1.0f}, Case{0.75f, 10.0f}, Case{1.0f, 100.0f},
                         Case{-3.0f, 0.01f}, Case{7.0f, 100.0f}, Case{noNumber, 1.0f}})
        EXPECT_NEAR(AudioBandLevels::gainFactor(c.gain), c.factor, c.factor * 1e-5f) << c.gain;
    EXPECT_EQ(AudioBandLevels::gainFactor(0.5f), 1.0f) << "the default leaves magnitudes as they are";
}

TEST(AudioBandLevels, EachBandIsAMagnitudeTimesTheGainWithin0And1)
{
    struct Case
    {
        const char* what;
        float magnitude, gain, level;
    };
    // A level is magnitude × gainFactor clamped to [0,1]: 0.5 at gain 0.25 is 0.5 × 0.1 = 0.05,
    // while 0.25 at gain 0.75 is 2.5 and clamps to 1; non-finite magnitudes give 0, never 1.
    const Case cases[] = {
        {"as sent", 0.25f, 0.5f, 0.25f},
        {"amplified", 0.25f, 0.75f, 1.0f},
        {"attenuated", 0.5f, 0.25f, 0.05f},
        {"beyond 1", 3.0f, 0.5f, 1.0f},
        {"huge", 1e38f, 1.0f, 1.0f},
        {"below 0", -1.0f, 0.5f, 0.0f},
        {"NaN", noNumber, 0.5f, 0.0f},
        {"infinite", infinite, 0.5f, 0.0f},
        {"minus infinite", -infinite, 0.5f, 0.0f},
        {"a NaN gain counts as the default", 0.25f, noNumber, 0.25f},
    };
    for (const auto& c : cases)
    {
        AudioBandLevels levels;
        // Smoothing 0, so each level comes from this one frame alone.
        levels.update(flat(c.magnitude), c.gain, 0.0f);
        for (const float level : levels.levels())
            ASSERT_NEAR(level, c.level, 1e-6f) << c.what;
    }
}

TEST(AudioBandLevels, RisesAtOnceAndFallsAsTheSmoothingAsks)
{
    struct Case
    {
        float smoothing;
        // After a frame at 1, then one frame of silence.
        float afterSilence;
    };
    // The expected fall is 0.95 × smoothing of the last level: 0.5 gives 0.475, 1 gives 0.95; 4 is
    // held at 1, and NaN acts as 0.
    for (const Case c :
         {Case{0.0f, 0.0f}, Case{0.5f, 0.475f}, Case{1.0f, 0.95f}, Case{noNumber, 0.0f}, Case{4.0f, 0.95f}})
    {
        AudioBandLevels levels;
        levels.update(flat(1.0f), 0.5f, c.smoothing);
        EXPECT_EQ(levels.levels()[0], 1.0f) << "rises at once, smoothing " << c.smoothing;
        levels.update(flat(0.0f), 0.5f, c.smoothing);
        EXPECT_NEAR(levels.levels()[0], c.afterSilence, 1e-6f) << c.smoothing;
    }
    // A band falls toward what it hears now, not toward silence.
    AudioBandLevels levels;
    levels.update(flat(1.0f), 0.5f, 1.0f);
    // After 200 frames at 0.4 the band must sit at 0.4, so the decay approaches the current
    // magnitude rather than zero.
    for (int f = 0; f < 200; ++f)
        levels.update(flat(0.4f), 0.5f, 1.0f);
    EXPECT_NEAR(levels.levels()[63], 0.4f, 1e-4f);
}
