// The swarm on the beat and on the music, in process on a real context:
// outlines renewed on the beats a host sends, the spectrum laid along each
// path, and the pulse seen in the frames at the tempo sent.
#include "EffectFixture.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The mean of red, green and blue over a framebuffer.
double meanLevel(const std::vector<unsigned char>& pixels)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < pixels.size(); k += 4)
        sum += pixels[k] + pixels[k + 1] + pixels[k + 2];
    return sum / static_cast<double>(pixels.size() / 4 * 3);
}

// The bar position of a steady tempo at a frame of a fixed frame rate.
float barPhase(double bpm, double fps, int frame)
{
    const double bars = frame * bpm / 60.0 / 4.0 / fps;
    return static_cast<float>(bars - std::floor(bars));
}
} // namespace

class MusicFrameTest : public EffectFixture
{
protected:
    // Light over a black picture, added up: what the particles draw alone.
    void showParticlesAlone(SkeinflyEffect& instance)
    {
        set(instance, "Content Alpha", 0.0f);
        set(instance, "Blend", 1.0f);
    }

    void setSpectrum(SkeinflyEffect& instance, int fromBand, int toBand)
    {
        for (int band = 0; band < 64; ++band)
            instance.SetParameterElementValue(static_cast<unsigned>(param("Audio spectrum")),
                                              static_cast<unsigned>(band),
                                              band >= fromBand && band <= toBand ? 1.0f : 0.0f);
    }
};

TEST_F(MusicFrameTest, OutlinesAreRenewedOnTheBeatsTheOptionAsksFor)
{
    // 240 beats a minute at 60 frames a second: a bar every 60 frames, two
    // bars in all. The first frame captures in any case.
    struct Case
    {
        const char* option;
        float value;
        bool beatSent;
        std::uint64_t captures;
    };
    const Case cases[] = {
        {"Off", 0.0f, true, 1},
        {"Every bar", 1.0f / 3.0f, true, 1 + 1},
        {"Every beat", 2.0f / 3.0f, true, 1 + 7},
        {"Every half beat", 1.0f, true, 1 + 15},
        {"Every beat, never sent", 2.0f / 3.0f, false, 1},
    };
    for (const auto& c : cases)
    {
        destroy(effect);
        effect = makeEffect();
        set(*effect, "Beat update", c.value);
        for (int f = 0; f < 120; ++f)
        {
            if (c.beatSent)
                effect->SetBeatInfo(240.0f, barPhase(240.0, 60.0, f));
            ASSERT_EQ(frame(*effect), FF_SUCCESS);
        }
        EXPECT_EQ(effect->captureCount(), c.captures) << c.option;
    }
}

// Bands lit in the lower part of the spectrum light the first part of each
// path, and the upper bands the last part: particles are judged by the light
// where they are against their place on their path.
TEST_F(MusicFrameTest, TheSpectrumLightsEachPathWhereItsBandsLie)
{
    struct Case
    {
        const char* what;
        int fromBand, toBand;
        bool startLit;
    };
    // Bands spread over a path by octaves: bands 0-7 take about its first
    // half, bands 12-63 its last four tenths.
    const Case cases[] = {
        {"low bands", 0, 7, true},
        {"high bands", 12, 63, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        destroy(effect);
        effect = makeEffect();
        showParticlesAlone(*effect);
        // Larger particles without trails or orbits, so that each particle's
        // light lies where it is.
        set(*effect, "Scale", 1.0f);
        set(*effect, "Tale", 0.0f);
        set(*effect, "Flyover", 0.0f);
        for (int f = 0; f < 90; ++f)
            ASSERT_EQ(frame(*effect), FF_SUCCESS);
        set(*effect, "Audio amount", 1.0f);
        set(*effect, "Audio smoothing", 0.0f);
        setSpectrum(*effect, c.fromBand, c.toBand);
        ASSERT_EQ(frame(*effect), FF_SUCCESS);

        const auto pixels = readPixels(host.framebuffer(), width, height);
        double startLight = 0.0, endLight = 0.0;
        int startCount = 0, endCount = 0;
        for (int i = 0; i < effect->activeParticles(); ++i)
        {
            const auto& vertex = effect->swarm().particleVertices[static_cast<std::size_t>(i)];
            const int x = static_cast<int>((vertex[0] * 0.5f + 0.5f) * width);
            const int y = static_cast<int>((vertex[1] * 0.5f + 0.5f) * height);
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const std::size_t at = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
            const double light = pixels[at] + pixels[at + 1] + pixels[at + 2];
            const float place = vertex[2];
            if (place < 0.35f)
                startLight += light, ++startCount;
            else if (place > 0.7f)
                endLight += light, ++endCount;
        }
        ASSERT_GT(startCount, 200);
        ASSERT_GT(endCount, 200);
        const double start = startLight / startCount, end = endLight / endCount;
        if (c.startLit)
            EXPECT_LT(end, 0.25 * start) << "start " << start << ", end " << end;
        else
            EXPECT_LT(start, 0.25 * end) << "start " << start << ", end " << end;
    }
}

// A steady 128 beats a minute, sent as a host sends it, at 60 frames a
// second: the swarm brightens as each beat begins, and the beats found in
// the frames alone give back the tempo.
TEST_F(MusicFrameTest, ThePulseBrightensTheSwarmOnEachBeat)
{
    constexpr double bpm = 128.0, fps = 60.0;
    constexpr int frames = 240;
    for (const float amount : {1.0f, 0.0f})
    {
        SCOPED_TRACE("Beat pulse " + std::to_string(amount));
        destroy(effect);
        effect = makeEffect();
        showParticlesAlone(*effect);
        for (int f = 0; f < 60; ++f)
            ASSERT_EQ(frame(*effect), FF_SUCCESS);
        set(*effect, "Beat pulse", amount);
        std::vector<double> level;
        for (int f = 0; f < frames; ++f)
        {
            effect->SetBeatInfo(static_cast<float>(bpm), barPhase(bpm, fps, f));
            ASSERT_EQ(frame(*effect), FF_SUCCESS);
            level.push_back(meanLevel(readPixels(host.framebuffer(), width, height)));
        }
        // Beats in the frames: a frame a quarter brighter than the one
        // before (the swarm itself changes its light by a few percent a
        // frame at most).
        std::vector<int> beats;
        for (int f = 1; f < frames; ++f)
            if (level[f] > 1.25 * level[f - 1])
                beats.push_back(f);
        if (amount == 0.0f)
        {
            EXPECT_TRUE(beats.empty()) << "no pulse at 0";
            continue;
        }
        // 28.125 frames a beat: eight beats begin within the frames.
        ASSERT_EQ(beats.size(), 8u);
        const double framesPerBeat = static_cast<double>(beats.back() - beats.front()) / (beats.size() - 1);
        EXPECT_NEAR(60.0 * fps / framesPerBeat, bpm, 0.02 * bpm);
    }
}
