// The beat as an instance follows it: sequences of host messages, frame by
// frame, and the bars, beats and half beats that began over each.
#include "BeatFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float noNumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

struct Message
{
    float bpm, phase;
};
// The messages a host sends before one frame.
using Frame = std::vector<Message>;

// A host that sends the beat once a frame: the bar position advancing at the
// tempo from a starting phase.
std::vector<Frame> steady(double bpm, double fps, double startPhase, int frames)
{
    std::vector<Frame> sequence;
    for (int f = 0; f < frames; ++f)
    {
        const double bars = startPhase + f * bpm / 60.0 / BeatFollower::beatsPerBar / fps;
        sequence.push_back({{static_cast<float>(bpm), static_cast<float>(bars - std::floor(bars))}});
    }
    return sequence;
}

std::vector<Frame> joined(std::vector<Frame> first, const std::vector<Frame>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<Frame> phases(std::initializer_list<float> values)
{
    std::vector<Frame> sequence;
    for (const float phase : values)
        sequence.push_back({{120.0f, phase}});
    return sequence;
}

struct Counts
{
    int bars = 0, beats = 0, halfBeats = 0;
    bool operator==(const Counts& other) const
    {
        return bars == other.bars && beats == other.beats && halfBeats == other.halfBeats;
    }
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.bars << " bars, " << c.beats << " beats, " << c.halfBeats << " half beats";
}

Counts follow(BeatFollower& follower, const std::vector<Frame>& frames)
{
    Counts counts;
    for (const auto& frame : frames)
    {
        for (const auto& message : frame)
            follower.hear(message.bpm, message.phase);
        follower.nextFrame();
        counts.bars += follower.began(1) ? 1 : 0;
        counts.beats += follower.began(4) ? 1 : 0;
        counts.halfBeats += follower.began(8) ? 1 : 0;
    }
    return counts;
}
} // namespace

TEST(BeatFollower, CountsWhatBeganBetweenFrames)
{
    // Broken messages a host may send besides the good one of each frame.
    std::vector<Frame> withBroken = steady(120.0, 60.0, 0.0, 240);
    for (auto& frame : withBroken)
        frame = {{noNumber, 0.5f}, {120.0f, infinite}, frame.front(),     {-120.0f, 0.7f},
                 {0.0f, 0.9f},     {infinite, 0.1f},   {120.0f, noNumber}};

    struct Case
    {
        const char* name;
        std::vector<Frame> frames;
        Counts expected;
        bool followingAtEnd;
    };
    const Case cases[] = {
        {"never sent", std::vector<Frame>(200), {0, 0, 0}, false},
        // 120 frames a bar: bar lines at frame 120, beats every 30 frames.
        {"two bars at 120 bpm and 60 fps", steady(120.0, 60.0, 0.0, 240), {1, 7, 15}, true},
        {"a bar line between two frames", phases({0.9f, 0.95f, 0.02f}), {1, 1, 1}, true},
        // Half a bar at 120, then at 90 on to a bar and a half in all.
        {"a tempo change mid-bar",
         joined(steady(120.0, 60.0, 0.0, 60), steady(90.0, 60.0, 0.5, 162)),
         {1, 6, 12},
         true},
        {"a phase corrected back a little, then on again",
         phases({0.24f, 0.26f, 0.24f, 0.26f, 0.27f}),
         {0, 1, 1},
         true},
        {"back over the bar line and forward again", phases({0.98f, 0.02f, 0.97f, 0.03f}), {1, 1, 1}, true},
        // Each unit began on that frame, however many passed since the last.
        {"several messages between two frames",
         {{{120.0f, 0.1f}}, {{120.0f, 0.5f}, {120.0f, 0.95f}, {120.0f, 0.05f}}},
         {1, 1, 1},
         true},
        {"broken messages beside good ones", withBroken, {1, 7, 15}, true},
        {"broken messages alone",
         std::vector<Frame>(50, {{noNumber, 0.5f}, {120.0f, -infinite}, {-1.0f, 0.2f}}),
         {0, 0, 0},
         false},
        {"negative phases count by their fraction", phases({-0.9f, -0.7f}), {0, 1, 1}, true},
        // Silent after a second of frames without a message; heard anew
        // elsewhere in the bar, nothing has begun.
        {"a host that stops and starts again elsewhere",
         joined(joined(steady(120.0, 60.0, 0.0, 30), std::vector<Frame>(100)), phases({0.6f, 0.61f})),
         {0, 0, 1},
         true},
        {"a host that stops",
         joined(steady(120.0, 60.0, 0.0, 30), std::vector<Frame>(BeatFollower::framesToSilence)),
         {0, 0, 1},
         false},
    };
    for (const auto& c : cases)
    {
        BeatFollower follower;
        EXPECT_EQ(follow(follower, c.frames), c.expected) << c.name;
        EXPECT_EQ(follower.following(), c.followingAtEnd) << c.name;
    }
}

TEST(BeatFollower, PulseFallsOverEachBeat)
{
    struct Case
    {
        float phase;
        float pulse;
    };
    const Case cases[] = {
        {0.0f, 1.0f}, {0.25f, 1.0f}, {0.75f, 1.0f}, {0.125f, 0.125f}, {0.2f, 0.008f}, {0.999f, 0.0f}, {1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        BeatFollower follower;
        follower.hear(128.0f, c.phase);
        follower.nextFrame();
        EXPECT_NEAR(follower.pulse(), c.pulse, 1e-4f) << c.phase;
    }

    BeatFollower silent;
    EXPECT_EQ(silent.pulse(), 0.0f) << "never sent";
    silent.hear(120.0f, 0.0f);
    // The frame that takes the message, then all but one of the frames
    // without one.
    for (int f = 0; f < BeatFollower::framesToSilence; ++f)
        silent.nextFrame();
    EXPECT_EQ(silent.pulse(), 1.0f) << "a message a little late";
    silent.nextFrame();
    EXPECT_EQ(silent.pulse(), 0.0f) << "stopped: the swarm runs free";
}
