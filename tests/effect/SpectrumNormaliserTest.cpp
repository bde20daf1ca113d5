// The automatic gain in front of the band levels: music at any recording
// level reads alike once followed, silence stays dark, a pause keeps the
// level, a loud passage is caught up with soon.
#include "SpectrumNormaliser.h"
#include "AudioBandLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
using Bands = std::array<float, SpectrumNormaliser::bands>;

// A frame of a song's spectrum at amplitude scale: a kick in the low bands
// on every beat (30 frames), decaying, over a steady body of middle bands
// falling toward the highs. scale 1 is a loudly mastered song.
Bands song(int frame, float scale)
{
    Bands bands{};
    const float kick = std::exp(-static_cast<float>(frame % 30) / 6.0f);
    for (std::size_t b = 0; b < bands.size(); ++b)
    {
        const float body = 0.3f / (1.0f + 0.15f * static_cast<float>(b));
        const float low = b < 8 ? 0.6f * kick : 0.0f;
        // A slow wobble, so that no two frames are alike.
        const float wobble = 1.0f + 0.2f * std::sin(0.37f * static_cast<float>(frame) + static_cast<float>(b));
        bands[b] = scale * (body * wobble + low);
    }
    return bands;
}

// The levels the particles show after frames of the song at scale.
struct Heard
{
    SpectrumNormaliser normaliser;
    AudioBandLevels levels;
    void frame(Bands magnitudes)
    {
        normaliser.normalise(magnitudes);
        levels.update(magnitudes, 0.5f, 0.5f);
    }
    float mean() const
    {
        float sum = 0.0f;
        for (const float level : levels.levels())
            sum += level;
        return sum / static_cast<float>(levels.levels().size());
    }
    // The mean level and the loudest band over one beat of the song.
    void beat(int first, float scale, float& meanLevel, float& loudest)
    {
        meanLevel = 0.0f;
        loudest = 0.0f;
        for (int f = first; f < first + 30; ++f)
        {
            frame(song(f, scale));
            meanLevel += mean() / 30.0f;
            loudest = std::max(loudest, *std::max_element(levels.levels().begin(), levels.levels().end()));
        }
    }
};

float decibels(float db)
{
    return std::pow(10.0f, db / 20.0f);
}
} // namespace

TEST(SpectrumNormaliser, TheSameSongAtAnyRecordingLevelGivesTheSameLevels)
{
    struct Case
    {
        const char* what;
        float scale;
    };
    const Case cases[] = {{"-30 dB", decibels(-30.0f)}, {"-50 dB", decibels(-50.0f)}, {"+10 dB", decibels(10.0f)}};
    Heard reference;
    for (int f = 0; f < 600; ++f)
        reference.frame(song(f, 1.0f));
    // The default gain on normalised music lights the loud bands fully on
    // the beat and leaves the rest visible: a swarm on the beat, not faint
    // specks.
    const auto settled = reference.levels.levels();
    float meanLevel = 0.0f;
    float loudest = 0.0f;
    reference.beat(600, 1.0f, meanLevel, loudest);
    std::printf("over a beat: mean level %.3f, loudest band %.3f\n", meanLevel, loudest);
    EXPECT_GT(meanLevel, 0.25f);
    EXPECT_GT(loudest, 0.95f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Heard heard;
        for (int f = 0; f < 600; ++f)
            heard.frame(song(f, c.scale));
        for (std::size_t b = 0; b < SpectrumNormaliser::bands; ++b)
            EXPECT_NEAR(heard.levels.levels()[b], settled[b], 0.02f) << "band " << b;
    }
}

TEST(SpectrumNormaliser, NothingHeardLeavesEveryBandAtZero)
{
    constexpr float noNumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinite = std::numeric_limits<float>::infinity();
    for (const float value : {0.0f, -1.0f, noNumber, infinite, -infinite, 1e-9f})
    {
        SCOPED_TRACE(value);
        SpectrumNormaliser normaliser;
        Bands bands;
        for (int f = 0; f < 10; ++f)
        {
            bands.fill(value);
            normaliser.normalise(bands);
        }
        EXPECT_EQ(normaliser.loudness(), 0.0f);
        for (const float b : bands)
            EXPECT_LE(b, value > 0.0f && std::isfinite(value) ? value : 0.0f);
    }
}

TEST(SpectrumNormaliser, APauseKeepsTheLevelAndALoudPassageIsCaughtUpWithSoon)
{
    Heard heard;
    for (int f = 0; f < 600; ++f)
        heard.frame(song(f, decibels(-20.0f)));
    const float settled = heard.normaliser.loudness();
    // Ten seconds of silence at 60 frames a second, then the song again: it
    // reads at once as it did, not blown up.
    Bands silence{};
    for (int f = 0; f < 600; ++f)
        heard.frame(silence);
    EXPECT_NEAR(heard.normaliser.loudness(), settled, 1e-6f * settled);
    // The song 20 dB louder: after a second and a half the loudness followed
    // has come most of the way, so the bands are no longer all at the top.
    for (int f = 0; f < 90; ++f)
        heard.frame(song(f, 1.0f));
    EXPECT_GT(heard.normaliser.loudness(), 0.7f * decibels(20.0f) * settled);
    float meanLevel = 0.0f;
    float loudest = 0.0f;
    heard.beat(90, 1.0f, meanLevel, loudest);
    EXPECT_LT(meanLevel, 0.7f);
}
