// The spectrum a host hands an effect: a tone lands in its band, at about
// its amplitude, and nowhere far from it; the window follows the time asked.
#include "AudioBandAnalyser.h"
#include "TestSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Index of the largest band, the first one on a tie; an empty vector gives 0.
int loudestBand(const std::vector<float>& bands)
{
    return static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
}

TEST(AudioBandAnalyserTest, AToneLandsInItsBand)
{
    struct Case
    {
        int rate;
        double hz;
    };
    // The tones run from 50 Hz, just above the lowest edge of 40 Hz, to 15 kHz, just under the top
    // edge; the 22050 and 8000 Hz rates test bands whose top lies below 16 kHz.
    const Case cases[] = {{44100, 50.0},   {44100, 97.0},    {48000, 440.0},  {44100, 1000.0}, {48000, 3150.0},
                          {44100, 9000.0}, {48000, 15000.0}, {22050, 6000.0}, {8000, 1000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.rate) + " Hz");
        const float amplitude = 0.5f;
        const TestSound sound = TestSound(c.rate, 1.0).tone(c.hz, amplitude);
        AudioBandAnalyser analyser(c.rate);
        std::vector<float> bands;
        // Half a second into a one-second tone, so the whole window lies inside the sound.
        analyser.at(sound.samples(), 0.5, bands);
        ASSERT_EQ(bands.size(), 64u);
        const int band = loudestBand(bands);
        // A band covers edge(band) up to edge(band + 1), so the loudest band's two edges must
        // enclose the tone.
        EXPECT_LE(analyser.edge(band), c.hz);
        EXPECT_GE(analyser.edge(band + 1), c.hz);
        // Between bins the Hann window loses at most 1.5 dB.
        EXPECT_GT(bands[static_cast<std::size_t>(band)], 0.84f * amplitude);
        EXPECT_LT(bands[static_cast<std::size_t>(band)], 1.01f * amplitude);
        for (int b = 0; b < AudioBandAnalyser::bands; ++b)
        {
            // Bands are spaced evenly in log frequency, so the geometric mean of a band's edges is
            // its centre: edges of 40 Hz and about 43.9 Hz give a centre of about 41.9 Hz.
            const double centre = std::sqrt(analyser.edge(b) * analyser.edge(b + 1));
            // Only bands more than a factor of 2.5 from the tone must be near silent: for 1000 Hz,
            // those centred below 400 Hz or above 2500 Hz.
            if (centre < c.hz / 2.5 || centre > c.hz * 2.5)
            {
                EXPECT_LT(bands[static_cast<std::size_t>(b)], 0.02f * amplitude) << "band " << b;
            }
        }
    }
}

TEST(AudioBandAnalyserTest, BandsSpanFortyHertzToSixteenKilohertzOrBelowHalfTheRate)
{
    struct Case
    {
        int rate;
        double top;
    };
    // Each expected top is 16 kHz or, where that is lower, 0.45 of the rate: 22050 gives 9922.5
    // and 8000 gives 3600.
    for (const Case c : {Case{44100, 16000.0}, Case{48000, 16000.0}, Case{22050, 9922.5}, Case{8000, 3600.0}})
    {
        AudioBandAnalyser analyser(c.rate);
        EXPECT_DOUBLE_EQ(analyser.edge(0), 40.0);
        EXPECT_NEAR(analyser.edge(64), c.top, 1e-6);
        // Midway in band count is midway in log frequency: 40 Hz to 16 kHz puts edge 32 at 800 Hz.
        EXPECT_NEAR(analyser.edge(32), std::sqrt(40.0 * c.top), 1e-6) << "log spacing";
        // Some 40 ms of sound at every rate.
        EXPECT_GE(analyser.windowSize(), c.rate / 24);
        // The window stays under rate / 12 samples, about 83 ms.
        EXPECT_LT(analyser.windowSize(), c.rate / 12);
    }
}

TEST(AudioBandAnalyserTest, TheWindowIsCentredOnTheTimeAsked)
{
    const int rate = 44100;
    // A tone from 1 s to 2 s of a 3 s sound.
    const TestSound sound = TestSound(rate, 3.0).tone(1000.0, 0.5f, 1.0, 2.0);
    AudioBandAnalyser analyser(rate);
    // Half the window in seconds; with the window between rate / 24 and rate / 12 samples this is
    // about 21 to 42 ms.
    const double halfWindow = 0.5 * analyser.windowSize() / rate;
    struct Case
    {
        double seconds;
        bool heard;
    };
    // The 1.1 factor puts the whole window just clear of the tone, while at 1.0 s and 2.0 s the
    // window straddles an edge and half of it hears the tone; times before 0 or past the 3 s end
    // must give zeros rather than fail.
    const Case cases[] = {
        {0.5, false},  {1.0 - 1.1 * halfWindow, false}, {1.0, true},  {1.5, true},
        {2.0, true},   {2.0 + 1.1 * halfWindow, false}, {2.9, false}, {-5.0, false},
        {99.0, false},
    };
    std::vector<float> bands;
    for (const Case& c : cases)
    {
        analyser.at(sound.samples(), c.seconds, bands);
        const float loudest = *std::max_element(bands.begin(), bands.end());
        if (c.heard)
            EXPECT_GT(loudest, 0.1f) << c.seconds << " s";
        else
            EXPECT_EQ(loudest, 0.0f) << c.seconds << " s";
    }
}

// Sampled every 0.25 s from 0.25 s to 3.75 s, the loudest band must rise strictly each time and
// stay within one band of the sweep's frequency.
TEST(AudioBandAnalyserTest, ASweepClimbsTheBands)
{
    const int rate = 44100;
    const TestSound sound = TestSound(rate, 4.0).sweep(60.0, 12000.0, 0.5f);
    AudioBandAnalyser analyser(rate);
    std::vector<float> bands;
    // Starting at -1 lets the first band pass the strictly rising check.
    int previous = -1;
    for (double t = 0.25; t < 4.0; t += 0.25)
    {
        analyser.at(sound.samples(), t, bands);
        const int band = loudestBand(bands);
        EXPECT_GT(band, previous) << t << " s";
        // The sweep's frequency at t, rising exponentially from 60 Hz to 12 kHz over 4 s: at t = 2
        // it is about 848.5 Hz, which the formula below puts in band 32.
        const double hz = 60.0 * std::pow(12000.0 / 60.0, t / 4.0);
        // The sweep's band, or its neighbour near an edge.
        EXPECT_NEAR(band, std::floor(64.0 * std::log(hz / 40.0) / std::log(16000.0 / 40.0)), 1.0) << t << " s";
        previous = band;
    }
}
} // namespace
