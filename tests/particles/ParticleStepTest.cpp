/*
 * Checks ParticleSwarm's per-particle step against numbers worked out by hand, then the rules
 * around it. These cover how spin turns the orbit, respawning particles that wander past 3,
 * keeping non-finite motion values out of the slots, how fast the phase advances, that only the
 * first n particles move, and how init draws the population from the swarm's generator. Each test
 * sets a particle with setParticle after populate, then calls stepParticle or step. It compares
 * the particle record with its vertex slot (position mapped to -1..1, place in z) and its
 * attribute slot (heading angle, reach, moved, variation).
 */
#include "ParticleRandom.h"
#include "ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using particletest::populate;

namespace
{
constexpr float tolerance = 1e-6f;

// One hand-worked step: a starting particle, motion values and aim, and the record and slots
// expected afterwards.
struct StepCase
{
    std::string name;
    Particle before;
    MotionValues motion;
    juce::Point<float> aim;
    // Expected afterwards, worked out by hand.
    juce::Point<float> position;
    juce::Point<float> heading;
    juce::Point<float> aimOffset;
    float reach;
    float moved;
    float orbitAngle;
    // atan2 of the new heading, expected in attribute slot 0.
    float angle;
};

// Builds a particle with a fixed variation of 0.625, so attribute slot 3 can be checked as an
// exact value in every case.
Particle particle(juce::Point<float> position, juce::Point<float> heading, float reach, float spin, float orbitAngle)
{
    Particle p;
    p.position = position;
    p.heading = heading;
    p.reach = reach;
    p.spin = spin;
    p.orbitAngle = orbitAngle;
    p.variation = 0.625f;
    return p;
}
} // namespace

TEST(ParticleStepTest, OneStepMovesTheParticleAndWritesItsSlots)
{
    // In the first case the position moves 0.13125 along the heading (0.3, 0.4), to 0.5 + 0.039375
    // and 0.5 + 0.0525. That is a distance of 0.065625, the expected moved.
    const StepCase cases[] = {
        // d = (0.3, 0.4), L = 0.5: reach 0.25, heading (0.3, 0.4), k = 1.05.
        {"straight toward the aim",
         particle({0.5f, 0.5f}, {}, 0.0f, 0.5f, 1.0f),
         {1.0f, 0.5f, 0.5f, 3.0f},
         {0.8f, 0.9f},
         {0.539375f, 0.5525f},
         {0.3f, 0.4f},
         {0.0f, 0.0f},
         0.25f,
         0.065625f,
         1.0f,
         std::atan2(0.8f, 0.6f)},
        // Spin 0 turns the orbit from 0.5 to 0; the offset (0.1 * 2, 0) uses
        // the previous reach: a = (0.5, 0.2), d = (0, -0.4), k = 0.9.
        {"orbit offset from the previous reach",
         particle({0.5f, 0.6f}, {}, 0.1f, 0.0f, 0.5f),
         {0.9f, 1.0f, 0.5f, 2.0f},
         {0.3f, 0.2f},
         {0.5f, 0.42f},
         {0.0f, -1.0f},
         {0.2f, 0.0f},
         0.4f,
         0.18f,
         0.0f,
         -1.5707964f},
        // On the aim point itself (L = 0) the heading keeps its value.
        {"standing on the aim point",
         particle({0.25f, 0.75f}, {0.6f, 0.8f}, 0.0f, 0.5f, 0.0f),
         {1.0f, 0.5f, 0.5f, 0.0f},
         {0.25f, 0.75f},
         {0.25f, 0.75f},
         {0.6f, 0.8f},
         {0.0f, 0.0f},
         0.0f,
         0.0f,
         0.0f,
         std::atan2(0.8f, 0.6f)},
        // Strictness 0 from the start keeps the heading at zero: angle 0.
        {"zero heading",
         particle({0.25f, 0.75f}, {}, 0.0f, 0.5f, 0.0f),
         {1.0f, 0.0f, 0.5f, 1.0f},
         {0.5f, 0.5f},
         {0.25f, 0.75f},
         {0.0f, 0.0f},
         {0.0f, 0.0f},
         0.0f,
         0.0f,
         0.0f,
         0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSwarm swarm;
        populate(swarm, 1);
        swarm.setParticle(0, c.before);
        // stepParticle moves one particle toward the aim it is handed, without choosing a path, so
        // each case fixes the aim itself.
        swarm.stepParticle(0, c.aim, c.motion);

        const auto p = swarm.particle(0);
        EXPECT_NEAR(p.position.x, c.position.x, tolerance);
        EXPECT_NEAR(p.position.y, c.position.y, tolerance);
        EXPECT_NEAR(p.heading.x, c.heading.x, tolerance);
        EXPECT_NEAR(p.heading.y, c.heading.y, tolerance);
        EXPECT_NEAR(p.aimOffset.x, c.aimOffset.x, tolerance);
        EXPECT_NEAR(p.aimOffset.y, c.aimOffset.y, tolerance);
        EXPECT_NEAR(p.reach, c.reach, tolerance);
        EXPECT_NEAR(p.moved, c.moved, tolerance);
        // Compared exactly: the turn per step is spin - 0.5, which is 0 for spin 0.5 and -0.5 for
        // spin 0.
        EXPECT_EQ(p.orbitAngle, c.orbitAngle);

        const auto& vertex = swarm.particleVertices[0];
        // Vertex x and y map the 0..1 picture onto -1..1 as (p - 0.5) * 2.
        EXPECT_NEAR(vertex[0], (c.position.x - 0.5f) * 2.0f, tolerance);
        EXPECT_NEAR(vertex[1], (c.position.y - 0.5f) * 2.0f, tolerance);
        // stepParticle leaves the place in z at 0; only writePlaces fills it.
        EXPECT_EQ(vertex[2], 0.0f);
        const auto& attribute = swarm.particleAttributes[0];
        // Attribute slots hold heading angle, reach, moved and variation, in that order.
        EXPECT_NEAR(attribute[0], c.angle, tolerance);
        EXPECT_NEAR(attribute[1], c.reach, tolerance);
        EXPECT_NEAR(attribute[2], c.moved, tolerance);
        EXPECT_EQ(attribute[3], 0.625f);
    }
}

// Each step turns the orbit by spin - 0.5, so spin 0.75 turns 0.25 per step and eight steps take
// the angle from 2.0 to 4.0.
TEST(ParticleStepTest, SpinSetsTheOrbitTurnPerStep)
{
    struct Case
    {
        float spin;
        float turn;
    };
    for (const auto& c : {Case{0.5f, 0.0f}, Case{0.0f, -0.5f}, Case{1.0f, 0.5f}, Case{0.75f, 0.25f}})
    {
        ParticleSwarm swarm;
        populate(swarm, 1);
        auto p = swarm.particle(0);
        p.spin = c.spin;
        p.orbitAngle = 2.0f;
        p.reach = 0.1f;
        swarm.setParticle(0, p);
        for (int i = 0; i < 8; ++i)
            swarm.stepParticle(0, {0.5f, 0.5f}, {1.0f, 0.0f, 0.0f, 1.0f});
        p = swarm.particle(0);
        EXPECT_FLOAT_EQ(p.orbitAngle, 2.0f + 8.0f * c.turn) << "spin " << c.spin;
        // Reach is held (strictness 0), so the orbit's radius is too.
        EXPECT_NEAR(p.aimOffset.getDistanceFromOrigin(), 0.1f, tolerance);
    }
}

TEST(ParticleStepTest, ParticlesBeyondThreeRespawnAfterWritingTheirSlots)
{
    struct Case
    {
        juce::Point<float> position;
        bool respawns;
    };
    // A coordinate beyond 3 in either direction respawns the particle; exactly 3 and -3 stay.
    const Case cases[] = {{{3.5f, 0.2f}, true}, {{0.2f, -3.5f}, true}, {{-3.01f, 4.0f}, true}, {{3.0f, -3.0f}, false}};
    // Strictness and wobble 0: the particle stays where it is put.
    const MotionValues still{1.0f, 0.0f, 0.0f, 1.0f};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at " << c.position.x << ", " << c.position.y);
        ParticleSwarm swarm;
        populate(swarm, 1);
        auto p = swarm.particle(0);
        p.position = c.position;
        p.heading = {0.0f, 1.0f};
        p.reach = 0.5f;
        p.spin = 0.5f;
        p.variation = 0.375f;
        swarm.setParticle(0, p);

        // A copy of the generator's state predicts the draws a respawn makes.
        ParticleRandom expected(swarm.random().getState());
        swarm.stepParticle(0, {0.5f, 0.5f}, still);
        p = swarm.particle(0);

        const auto& vertex = swarm.particleVertices[0];
        EXPECT_FLOAT_EQ(vertex[0], (c.position.x - 0.5f) * 2.0f);
        EXPECT_FLOAT_EQ(vertex[1], (c.position.y - 0.5f) * 2.0f);
        const auto& attribute = swarm.particleAttributes[0];
        // Slots are written from the state before the respawn: heading (0, 1) gives atan2(1, 0),
        // about pi / 2.
        EXPECT_FLOAT_EQ(attribute[0], 1.5707964f);
        EXPECT_EQ(attribute[1], 0.5f);
        EXPECT_EQ(attribute[3], 0.375f);

        if (!c.respawns)
        {
            EXPECT_EQ(p.position, c.position);
            // A particle that stays draws nothing from the generator.
            EXPECT_EQ(swarm.random().getState(), expected.getState());
            continue;
        }
        // A respawn draws four floats in order: x, y, spin, variation. Orbit angle and phase then
        // follow from spin, and heading, reach and moved start from zero.
        const float x = expected.nextFloat(), y = expected.nextFloat();
        const float spin = expected.nextFloat(), variation = expected.nextFloat();
        EXPECT_EQ(p.position, juce::Point<float>(x, y));
        EXPECT_EQ(p.spin, spin);
        EXPECT_EQ(p.variation, variation);
        EXPECT_EQ(p.orbitAngle, spin * 9999.9f);
        EXPECT_EQ(p.phase, std::fmod(spin * 9999.9f * 99.993126f, 1.0f));
        EXPECT_EQ(p.heading, juce::Point<float>());
        EXPECT_EQ(p.reach, 0.0f);
        EXPECT_EQ(p.moved, 0.0f);
    }
}

// Thirty frames on 60 particles with NaN, infinite, huge or negative motion values must leave
// every vertex, attribute and position finite.
TEST(ParticleStepTest, BrokenMotionValuesNeverReachTheVertexData)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case
    {
        std::string name;
        MotionValues motion;
    };
    const Case cases[] = {
        {"NaN speed", {nan, 0.05f, 0.05f, 0.33f}},
        {"NaN strictness", {1.0f, nan, 0.05f, 0.33f}},
        {"NaN wobble", {1.0f, 0.05f, nan, 0.33f}},
        {"NaN flyover", {1.0f, 0.05f, 0.05f, nan}},
        {"infinite speed", {inf, 0.05f, 0.05f, 0.33f}},
        {"negative infinite speed", {-inf, 0.05f, 0.05f, 0.33f}},
        {"huge strictness", {1.0f, 3e38f, 0.05f, 0.33f}},
        {"huge flyover", {1.0f, 0.5f, 0.05f, 3e38f}},
        {"strictness 0 from the start", {1.0f, 0.0f, 0.05f, 0.33f}},
        {"negative speed", {-5.0f, 0.5f, 0.5f, 3.0f}},
    };
    const std::vector<ShapePath> paths{particletest::circle({0.5f, 0.5f}, 0.3f)};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSwarm swarm;
        populate(swarm, 60);
        for (int frame = 0; frame < 30; ++frame)
            swarm.step(60, paths, c.motion);
        for (std::size_t i = 0; i < 60; ++i)
        {
            for (float v : swarm.particleVertices[i])
                ASSERT_TRUE(std::isfinite(v)) << "vertex of particle " << i;
            for (float v : swarm.particleAttributes[i])
                ASSERT_TRUE(std::isfinite(v)) << "attribute of particle " << i;
            ASSERT_TRUE(std::isfinite(swarm.particle(i).position.x));
            ASSERT_TRUE(std::isfinite(swarm.particle(i).position.y));
        }
    }
}

TEST(ParticleStepTest, PhaseAdvancesBySpinRateTimesSpeed)
{
    struct Case
    {
        float spin;
        float speed;
        float advance; // (0.001 + fmod(spin * 99, 1) * 0.001) * speed
    };
    // Spin 0.25 at speed 5: 0.25 * 99 = 24.75, fraction 0.75, so the advance is (0.001 + 0.00075)
    // * 5 = 0.00875.
    for (const auto& c : {Case{0.0f, 1.0f, 0.001f}, Case{0.5f, 1.0f, 0.0015f}, Case{0.5f, 2.0f, 0.003f},
                          Case{0.25f, 5.0f, 0.00875f}, Case{0.5f, 0.0f, 0.0f}})
    {
        const MotionValues motion{c.speed, 0.0f, 0.0f, 0.0f};
        ParticleSwarm swarm;
        populate(swarm, 1);
        auto p = swarm.particle(0);
        p.spin = c.spin;
        p.phase = 0.25f;
        swarm.setParticle(0, p);
        // No paths are given; only the phase advance is checked here.
        swarm.step(1, {}, motion);
        EXPECT_NEAR(swarm.particle(0).phase, 0.25f + c.advance, 1e-7f) << "spin " << c.spin << " speed " << c.speed;
    }
}

TEST(ParticleStepTest, ParticlesAtOrBeyondNDoNotMove)
{
    const MotionValues motion{1.0f, 0.5f, 0.5f, 1.0f};
    ParticleSwarm swarm;
    populate(swarm, 12);
    const auto before = particletest::records(swarm);
    const auto vertices = swarm.particleVertices;
    // Only the first 6 particles move; a negative count moves none.
    swarm.step(6, {}, motion);
    swarm.step(-6, {}, motion);
    for (std::size_t i = 0; i < 12; ++i)
    {
        // Each particle is compared with the record taken before both steps.
        EXPECT_EQ(swarm.particle(i).position != before[i].position, i < 6) << "particle " << i;
        EXPECT_EQ(swarm.particleVertices[i] != vertices[i], i < 6) << "particle " << i;
    }
}

// init with no paths fills the swarm with 10000 particles, each drawing x, y, spin and variation
// from the generator in that order, then steps them once.
TEST(ParticleInitTest, DrawsEachParticleFromTheGeneratorInOrder)
{
    // Speed and wobble 0: the first step neither moves a particle nor its phase.
    const MotionValues still{0.0f, 1.0f, 0.0f, 1.0f};
    ParticleSwarm swarm;
    // Copy taken before init, so the test can replay the draws.
    ParticleRandom expected(swarm.random().getState());
    swarm.init({}, still);
    ASSERT_EQ(swarm.size(), 10000u);
    ASSERT_EQ(swarm.particleVertices.size(), 10000u);
    ASSERT_EQ(swarm.particleAttributes.size(), 10000u);

    for (std::size_t i = 0; i < 10000; ++i)
    {
        const float x = expected.nextFloat(), y = expected.nextFloat();
        const float spin = expected.nextFloat(), variation = expected.nextFloat();
        const auto p = swarm.particle(i);
        ASSERT_EQ(p.position, juce::Point<float>(x, y)) << "particle " << i;
        ASSERT_EQ(p.spin, spin) << "particle " << i;
        ASSERT_EQ(p.variation, variation) << "particle " << i;
        // The step has turned the orbit once.
        ASSERT_EQ(p.orbitAngle, (spin - 0.5f) + spin * 9999.9f) << "particle " << i;
        // Speed 0 leaves the phase at its starting value, which follows from spin alone.
        ASSERT_EQ(p.phase, std::fmod(spin * 9999.9f * 99.993126f, 1.0f)) << "particle " << i;
        ASSERT_EQ(swarm.particleVertices[i][2], 0.0f);
    }

    // A second init keeps every particle and draws nothing more.
    const auto state = swarm.random().getState();
    // A marked particle shows that the second init keeps the population rather than drawing it
    // again.
    auto seventh = swarm.particle(7);
    seventh.position = {0.25f, 0.75f};
    swarm.setParticle(7, seventh);
    swarm.init({}, still);
    EXPECT_EQ(swarm.size(), 10000u);
    EXPECT_EQ(swarm.particle(7).position, juce::Point<float>(0.25f, 0.75f));
    EXPECT_EQ(swarm.random().getState(), state);
}
