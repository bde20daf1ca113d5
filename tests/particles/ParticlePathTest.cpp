/*
 * Checks how ParticleSwarm spreads particles over paths and aims them along those paths. Each case
 * fills a swarm by hand with populate, runs step with fixed motion values, and reads each
 * particle's aim back through aimSeen. aimSeen only works because the observing values keep wobble
 * 0 and strictness 1. aimOnPath and placeOnPath are also checked directly as static functions,
 * including wrapped, negative and non-finite phases. A long run under default motion checks that
 * particles settle onto two circles.
 */
#include "ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using particletest::aimSeen;
using particletest::circle;
using particletest::populate;
using particletest::spot;

namespace
{
// Aim straight at the path point (no orbit) and stay put, so that each
// particle's reach and heading show where it aimed.
const MotionValues observing{1.0f, 1.0f, 0.0f, 0.0f};

// Two distinct spot targets, so a particle's aim tells which path it was given.
const juce::Point<float> left{0.1f, 0.2f};
const juce::Point<float> right{0.9f, 0.7f};
// The aim used when there is no point to go to, and also the centre of the circles below.
const juce::Point<float> centre{0.5f, 0.5f};
} // namespace

TEST(ParticlePathTest, ParticleIndexPicksThePathByItsShare)
{
    // NaN start and weight give a path with no usable share; the last case expects particles then
    // to fall back to the centre.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::string name;
        std::vector<ShapePath> paths;
        // Particle count, passed both to populate and to step.
        int n;
        // (particle index, expected aim)
        std::vector<std::pair<int, juce::Point<float>>> expected;
    };
    const Case cases[] = {
        {"one path of weight 1", {spot(left, 0.0f, 1.0f)}, 12, {{0, left}, {6, left}, {11, left}}},
        // Lengths 3 and 1: i / n up to 0.75 (7497 / 9996 exactly) on the first.
        {"two paths 3:1",
         {spot(left, 0.0f, 0.75f), spot(right, 0.75f, 0.25f)},
         9996,
         {{0, left}, {7496, left}, {7497, left}, {7498, right}, {9995, right}}},
        // A first path of length 0 takes particle 0 and, having no points,
        // aims it at the centre.
        {"first path of length 0", {ShapePath{}, spot(right, 0.0f, 1.0f)}, 12, {{0, centre}, {1, right}, {11, right}}},
        {"no paths", {}, 12, {{0, centre}, {5, centre}, {11, centre}}},
        {"every path of length 0", {spot(left, 0.0f, nan), spot(right, nan, nan)}, 12, {{0, centre}, {11, centre}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSwarm swarm;
        populate(swarm, c.n);
        // One step with the same count n sets each particle's reach and heading toward the aim of
        // the path its index picks.
        swarm.step(c.n, c.paths, observing);
        for (const auto& [index, aim] : c.expected)
        {
            // Rebuilds the aim as position plus heading times reach, which holds only for the
            // observing motion values.
            const auto seen = aimSeen(swarm.particle(static_cast<std::size_t>(index)));
            EXPECT_NEAR(seen.x, aim.x, 1e-5f) << "particle " << index;
            EXPECT_NEAR(seen.y, aim.y, 1e-5f) << "particle " << index;
        }
    }
}

// The cases show aimOnPath scales the fractional phase by the point count and interpolates between
// neighbours. On the four-point square, phase 0.125 gives 0.5, halfway from (0, 0) to (1, 0).
// Phase 0.9375 gives 3.75, three quarters of the closing edge from (0, 1) back to (0, 0).
TEST(ParticlePathTest, AimRunsAlongThePathAndWrapsToItsFirstPoint)
{
    ShapePath square;
    square.points = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    struct Case
    {
        float phase;
        juce::Point<float> aim;
    };
    // 1e10f is a whole number in float, so its fraction is 0 and the aim is the first point;
    // -0.125 wraps to 0.875, the middle of the left edge.
    const Case cases[] = {
        {0.0f, {0.0f, 0.0f}},    {0.125f, {0.5f, 0.0f}},   {0.25f, {1.0f, 0.0f}}, {0.5f, {1.0f, 1.0f}},
        {0.875f, {0.0f, 0.5f}},  {0.9375f, {0.0f, 0.25f}}, // between the last point and the first
        {3.875f, {0.0f, 0.5f}},  {1e10f, {0.0f, 0.0f}},    // only the fractional part counts
        {-0.125f, {0.0f, 0.5f}},                           // a phase run backwards wraps too
    };
    for (const auto& c : cases)
    {
        const auto aim = ParticleSwarm::aimOnPath(square, c.phase);
        EXPECT_FLOAT_EQ(aim.x, c.aim.x) << "phase " << c.phase;
        EXPECT_FLOAT_EQ(aim.y, c.aim.y) << "phase " << c.phase;
    }
    // A path with no points aims at the centre.
    EXPECT_EQ(ParticleSwarm::aimOnPath(ShapePath{}, 0.3f), juce::Point<float>(0.5f, 0.5f));
    // Non-finite phases and -1e-30f, which is so close to 0 that 1 plus it rounds to 1.0f, must
    // still give a finite aim.
    for (float broken : {std::nanf(""), INFINITY, -INFINITY, -1e-30f})
    {
        const auto aim = ParticleSwarm::aimOnPath(square, broken);
        EXPECT_TRUE(std::isfinite(aim.x) && std::isfinite(aim.y)) << "phase " << broken;
    }
}

// With flyover 0 the aim lies exactly on the circle and the orbit offset is zero. With flyover 3
// the offset pushes the aim off the circle, yet subtracting the offset still lands on it.
TEST(ParticlePathTest, FlyoverZeroAimsOnThePathItself)
{
    const auto path = circle(centre, 0.25f);
    struct Case
    {
        float flyover;
        bool onPath;
    };
    for (const auto& c : {Case{0.0f, true}, Case{3.0f, false}})
    {
        const MotionValues motion{1.0f, 1.0f, 0.0f, c.flyover};
        ParticleSwarm swarm;
        populate(swarm, 24);
        // The first step gives every particle a reach, the orbit's radius.
        swarm.step(24, {path}, motion);
        // The second step is the one checked, since the orbit offset is built from the reach the
        // first step left.
        swarm.step(24, {path}, motion);
        float worst = 0.0f;
        for (const auto& p : particletest::records(swarm))
        {
            // The offset is exactly zero when, and only when, flyover is 0.
            EXPECT_EQ(p.aimOffset == juce::Point<float>(), c.onPath);
            // Removing aimOffset from the observed aim recovers the path point, which must lie
            // 0.25 from the centre in both cases.
            const float offPath = std::abs((aimSeen(p) - p.aimOffset).getDistanceFrom(centre) - 0.25f);
            EXPECT_LT(offPath, 1e-4f);
            // worst tracks how far the aim itself strays from the circle: under 1e-4 on the path,
            // over 0.01 with flyover.
            worst = std::max(worst, std::abs(aimSeen(p).getDistanceFrom(centre) - 0.25f));
        }
        if (c.onPath)
            EXPECT_LT(worst, 1e-4f);
        else
            EXPECT_GT(worst, 0.01f);
    }
}

TEST(ParticlePathTest, ParticlesGatherOnTheirPaths)
{
    // The parameter defaults: Speed 0.2, Strictness 0.1, Wobble 0.1, Flyover 0.11.
    const MotionValues defaults{1.0f, 0.05f, 0.05f, 0.33f};
    std::vector<ShapePath> paths{circle({0.3f, 0.5f}, 0.15f), circle({0.7f, 0.5f}, 0.15f)};
    paths[0].weight = paths[1].weight = 0.5f;
    // The second circle takes the shares from 0.5 onward, so the first half of the particles
    // belong to the left circle.
    paths[1].start = 0.5f;

    constexpr int n = 996;
    ParticleSwarm swarm;
    populate(swarm, n);
    auto meanDistance = [&]
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const auto p = swarm.particle(static_cast<std::size_t>(i));
            // Matches the split: 498 * 2 = 996 <= n, so particle 498 (498 / 996 = 0.5) is still on
            // the left circle, and 499 onward are on the right.
            const juce::Point<float> c = i * 2 <= n ? juce::Point<float>(0.3f, 0.5f) : juce::Point<float>(0.7f, 0.5f);
            // Distance from the circle line itself, not from its centre.
            sum += std::abs(p.position.getDistanceFrom(c) - 0.15f);
        }
        return sum / n;
    };
    const double before = meanDistance();
    for (int frame = 0; frame < 600; ++frame)
        swarm.step(n, paths, defaults);
    const double after = meanDistance();
    // After 600 steps the mean distance must fall below a quarter of the scattered start.
    EXPECT_LT(after, before * 0.25) << "from " << before << " to " << after;
}

// A particle's place on its path is where its aim runs: the fraction of its
// phase, read by the particle program from the z of its vertex slot.
TEST(ParticlePathTest, PlacesOnPathsAreTheFractionsOfThePhases)
{
    // placeOnPath keeps the fraction in [0, 1): 3.75 gives 0.75, -0.25 gives 0.75 and -2.5 gives
    // 0.5. NaN, the infinities, 1e9 (a whole float) and -1e-9 (whose 1 + x rounds to 1.0f) all
    // give 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float phase, place;
    };
    for (const Case c : {Case{0.25f, 0.25f}, Case{3.75f, 0.75f}, Case{-0.25f, 0.75f}, Case{-2.5f, 0.5f},
                         Case{nan, 0.0f}, Case{inf, 0.0f}, Case{-inf, 0.0f}, Case{-1e-9f, 0.0f}, Case{1e9f, 0.0f}})
        EXPECT_EQ(ParticleSwarm::placeOnPath(c.phase), c.place) << c.phase;

    const std::vector<ShapePath> paths{circle(centre, 0.25f)};
    constexpr int n = 40;
    ParticleSwarm swarm;
    populate(swarm, n);
    swarm.step(n, paths, observing);
    // Only the first 20 slots get their places; the rest keep the z of 0 that populate and step
    // left.
    swarm.writePlaces(n / 2);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
    {
        const float expected = i < n / 2 ? ParticleSwarm::placeOnPath(swarm.particle(i).phase) : 0.0f;
        EXPECT_EQ(swarm.particleVertices[i][2], expected) << "particle " << i;
        EXPECT_GE(swarm.particleVertices[i][2], 0.0f);
        EXPECT_LT(swarm.particleVertices[i][2], 1.0f);
    }
    // Asks for 400 places with only 40 particles; the last slot must now carry its place.
    swarm.writePlaces(n * 10);
    EXPECT_EQ(swarm.particleVertices[n - 1][2], ParticleSwarm::placeOnPath(swarm.particle(n - 1).phase))
        << "a count past the population writes them all";
}
