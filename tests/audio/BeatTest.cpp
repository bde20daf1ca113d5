// The tempo and bar position a host hands an effect (code 38): from a tempo
// given, from beat times, and from the beats aubio finds in a click track.
#include "BeatClock.h"
#include "BeatTracker.h"
#include "TapTempo.h"
#include "TestSound.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(BeatClockTest, ASteadyTempoCountsBarsOfFourBeats)
{
    BeatClock clock;
    EXPECT_FALSE(clock.running());
    clock.setTempo(120.0);
    ASSERT_TRUE(clock.running());
    struct Case
    {
        double seconds;
        float barPhase;
    };
    const Case cases[] = {
        {0.0, 0.0f}, {0.25, 0.125f}, {0.5, 0.25f},  {1.5, 0.75f}, {1.999, 0.9995f},
        {2.0, 0.0f}, {2.5, 0.25f},   {-0.5, 0.75f}, {-2.0, 0.0f}, {3600.25, 0.125f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(clock.barPhase(c.seconds), c.barPhase, 1e-5f) << c.seconds << " s";
        EXPECT_FLOAT_EQ(clock.bpm(c.seconds), 120.0f);
    }
    clock.setTempo(90.0, 1.0);
    EXPECT_FLOAT_EQ(clock.barPhase(1.0), 0.0f);
    EXPECT_NEAR(clock.barPhase(1.0 + 2 * 60.0 / 90.0), 0.5f, 1e-6f);
}

TEST(BeatClockTest, FoundBeatsRunTheClockSteadilyAndAMissedBeatStillCounts)
{
    // 120 bpm from 1 s for eight beats, then 100 bpm; a tracker's beats
    // up to 25 ms early or late, and the one at 8 s missed.
    const double jitter[] = {0.02, -0.015, 0.0, -0.025, 0.01, 0.025, -0.01, 0.015, -0.02};
    std::vector<double> truth;
    std::vector<double> found;
    for (int n = 0; n <= 20; ++n)
    {
        truth.push_back(n <= 8 ? 1.0 + 0.5 * n : 5.0 + 0.6 * (n - 8));
        if (truth.back() != 8.0)
            found.push_back(truth.back() + jitter[n % 9]);
    }
    BeatClock clock;
    ASSERT_TRUE(clock.setBeats(found));
    for (int n = 0; n <= 20; ++n)
    {
        const double t = truth[static_cast<std::size_t>(n)];
        SCOPED_TRACE(std::to_string(t) + " s, beat " + std::to_string(n));
        // The tracker's 25 ms are up to 0.05 beats; the fitted lines halve
        // that, except where the tempo changes under them.
        const bool nearChange = n >= 5 && n <= 12;
        EXPECT_NEAR(clock.position(t), n, nearChange ? 0.12 : 0.025);
        const double bars = clock.position(t) / BeatClock::beatsPerBar;
        EXPECT_NEAR(clock.barPhase(t), bars - std::floor(bars), 1e-6);
        if (!nearChange)
        {
            EXPECT_NEAR(clock.bpm(t), n < 8 ? 120.0f : 100.0f, 1.5f);
        }
    }
    // Halfway between two beats, halfway through the beat.
    EXPECT_NEAR(clock.position(9.2 + 0.3), 15.5, 0.03);
}

TEST(BeatClockTest, BeyondTheFoundBeatsTheMusicsTempoGoesOn)
{
    BeatClock clock;
    ASSERT_TRUE(clock.setBeats({1.02, 1.5, 1.98, 2.5, 3.0, 3.52, 4.0}));
    EXPECT_NEAR(clock.tempo(), 120.0, 0.5);
    struct Case
    {
        double seconds;
        double position;
    };
    for (const Case c : {Case{0.52, -1.0}, Case{-0.98, -4.0}, Case{4.5, 7.0}, Case{6.0, 10.0}})
    {
        EXPECT_NEAR(clock.position(c.seconds), c.position, 0.05) << c.seconds << " s";
        EXPECT_NEAR(clock.bpm(c.seconds), 120.0f, 0.5f) << c.seconds << " s";
    }
}

TEST(BeatClockTest, FewerThanTwoBeatsStopTheClock)
{
    BeatClock clock;
    clock.setTempo(120.0);
    EXPECT_FALSE(clock.setBeats({}));
    EXPECT_FALSE(clock.running());
    EXPECT_FALSE(clock.setBeats({1.0, 1.0}));
    EXPECT_FALSE(clock.running());
    EXPECT_TRUE(clock.setBeats({2.0, 1.0}));
    EXPECT_NEAR(clock.barPhase(1.5), 0.125f, 1e-6f);
}

TEST(TapTempoTest, TapsSetTheTempoAndAPauseStartsAgain)
{
    struct Case
    {
        const char* name;
        std::vector<double> taps;
        double bpm; // 0: not ready
        double last;
    };
    const Case cases[] = {
        {"one tap", {3.0}, 0.0, 3.0},
        {"two taps", {1.0, 1.5}, 120.0, 1.5},
        {"uneven taps average", {0.0, 0.6, 1.0, 1.62, 2.0}, 120.0, 2.0},
        // Only the latest eight count: the first, slow ones are forgotten.
        {"the latest eight", {0.0, 1.0, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0}, 120.0, 6.0},
        {"a pause starts again", {0.0, 0.5, 1.0, 3.5, 4.25}, 80.0, 4.25},
        {"a pause, then one tap", {0.0, 0.5, 3.0}, 0.0, 3.0},
        {"a clock that went back starts again", {5.0, 5.5, 1.0, 1.4}, 150.0, 1.4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TapTempo taps;
        for (const double t : c.taps)
            taps.tap(t);
        EXPECT_EQ(taps.ready(), c.bpm > 0.0);
        EXPECT_NEAR(taps.bpm(), c.bpm, 1e-9);
        EXPECT_EQ(taps.lastTap(), c.last);
    }
}

TEST(BeatTrackerTest, FindsTheTempoOfAClickTrack)
{
    struct Case
    {
        int rate;
        double bpm;
        double first;
    };
    const Case cases[] = {{44100, 120.0, 0.0}, {48000, 90.0, 0.3}, {44100, 140.0, 0.1}, {22050, 100.0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bpm) + " bpm at " + std::to_string(c.rate) + " Hz");
        const TestSound sound = TestSound(c.rate, 12.0).clicks(c.bpm, 0.8f, c.first);
        const std::vector<double> beats = BeatTracker::beats(sound.samples(), sound.rate());
        BeatClock clock;
        ASSERT_TRUE(clock.setBeats(beats));
        EXPECT_NEAR(clock.tempo(), c.bpm, 0.01 * c.bpm);
        // A beat of the clock lies within 50 ms of every click, those before
        // aubio locked on included (its beats come a hop or two early), and
        // the clock counts one beat from each click to the next.
        const double period = 60.0 / c.bpm;
        const double first = clock.position(c.first);
        for (int click = 0; c.first + click * period < 12.0; ++click)
        {
            const double position = clock.position(c.first + click * period);
            EXPECT_LT(std::abs(position - std::round(position)) * period, 0.05) << "click " << click;
            EXPECT_EQ(std::round(position - first), click);
        }
    }
}

TEST(BeatTrackerTest, SilenceAndAToneHaveNoBeat)
{
    EXPECT_LT(BeatTracker::beats(TestSound(44100, 6.0).samples(), 44100).size(), 2u);
    EXPECT_LT(BeatTracker::beats(TestSound(44100, 6.0).tone(440.0, 0.5f).samples(), 44100).size(), 2u);
    EXPECT_TRUE(BeatTracker::beats({}, 44100).empty());
    EXPECT_TRUE(BeatTracker::beats(std::vector<float>(1000, 0.0f), 0).empty());
}
} // namespace
