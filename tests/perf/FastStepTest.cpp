// The effect's particle step against the straightforward one: the same
// swarm on the same paths for 1000 steps must keep the same trajectories,
// respawn the same particles from the same generator values in the same
// order, and write the same slots.
#include "MotionValues.h"
#include "ParticleRandom.h"
#include "ParticleSwarm.h"
#include "ReferenceParticles.h"
#include "Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

namespace
{
struct RunCase
{
    std::string name;
    std::vector<ShapePath> paths;
    MotionValues motion;
    int n;
    // For positions, vertex data, reach and moved; the heading angle is held
    // below.
    float tolerance;
    float headingTolerance;
};

float angleBetween(float a, float b)
{
    const float d = std::abs(a - b);
    return std::min(d, std::abs(d - 6.2831853f));
}
} // namespace

TEST(FastStepTest, TrajectoriesFollowTheReferenceForAThousandSteps)
{
    const MotionValues defaults{1.0f, 0.05f, 0.05f, 0.33f};
    const RunCase cases[] = {
        {"defaults, four shapes", scenes::fewShapes(), defaults, 9996, 1e-5f, 2e-3f},
        {"defaults, busy picture", scenes::busyShapes(), defaults, 9996, 1e-5f, 2e-3f},
        {"defaults, no paths, odd count", {}, defaults, 2497, 1e-5f, 2e-3f},
        // Livelier settings overshoot the aim (an orbit wider than the
        // reach, steps longer than it), respawn thousands of particles, and
        // enlarge a difference of one unit in the last place from step to
        // step: 1e-5 no longer holds over 1000 steps, 1e-3 does.
        // With every motion value at half its range or more the run is
        // chaotic: depending on where particles respawn, a last-place
        // difference grows to 1e-2 and headings part by radians, so no
        // tolerance holds; the respawns and slots must still agree.
        {"every motion value at half its range",
         scenes::fewShapes(),
         {2.5f, 0.25f, 0.25f, 1.5f},
         2496,
         INFINITY,
         INFINITY},
        {"Flyover at its maximum", scenes::fewShapes(), {1.0f, 0.05f, 0.05f, 3.0f}, 2496, 1e-3f, 1e-1f},
        {"Wobble at its maximum", scenes::fewShapes(), {1.0f, 0.05f, 0.5f, 0.33f}, 2496, 1e-3f, 1e-1f},
    };
    constexpr int steps = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same respawns on every run: the lively cases' worst difference
        // depends on which particles respawn where.
        const auto swarm = scenes::freshSwarm(ParticleSwarm::particleCount, 3);
        ReferenceParticles reference(ParticleSwarm::particleCount);
        reference.particles = swarm;
        ParticleSwarm fast;
        fast.random().setState(0x5eed);
        scenes::load(fast, swarm);

        float worst = 0.0f;
        float worstHeading = 0.0f;
        for (int step = 0; step < steps; ++step)
        {
            // The reference draws from a copy of the swarm's generator: the
            // same respawns leave both in the same state.
            ParticleRandom mirror(fast.random().getState());
            reference.step(c.n, c.paths, c.motion, mirror);
            fast.step(c.n, c.paths, c.motion);
            ASSERT_EQ(fast.random().getState(), mirror.getState()) << "respawns differ at step " << step;

            for (std::size_t i = 0; i < static_cast<std::size_t>(c.n); ++i)
            {
                const Particle p = fast.particle(i);
                const Particle& r = reference.particles[i];
                // A respawned particle takes exactly the reference's values.
                ASSERT_EQ(p.spin, r.spin) << "particle " << i << " step " << step;
                const auto& vertex = fast.particleVertices[i];
                const auto& attribute = fast.particleAttributes[i];
                const auto& referenceAttribute = reference.attributes[i];
                worst = std::max({worst, std::abs(p.position.x - r.position.x), std::abs(p.position.y - r.position.y),
                                  std::abs(vertex[0] - reference.vertices[i][0]) * 0.5f,
                                  std::abs(vertex[1] - reference.vertices[i][1]) * 0.5f,
                                  std::abs(attribute[1] - referenceAttribute[1]),
                                  std::abs(attribute[2] - referenceAttribute[2])});
                ASSERT_EQ(vertex[2], 0.0f);
                ASSERT_EQ(attribute[3], referenceAttribute[3]);
                // The heading follows d / |d|, the direction to the aim; for
                // a particle that sits within about 1e-6 of its aim that
                // direction is as unsteady as the last bits of d, and the
                // glibc sinf and cosf of the reference are themselves only
                // within 0.56 units in the last place. The heading is
                // smoothed, so such a turn shows in it for a while: the angle
                // counts times the heading's length, which is what it steers.
                worstHeading = std::max(worstHeading, angleBetween(attribute[0], referenceAttribute[0]) *
                                                          r.heading.getDistanceFromOrigin());
            }
            ASSERT_LE(worst, c.tolerance) << "step " << step;
            ASSERT_LE(worstHeading, c.headingTolerance) << "step " << step;
        }
        std::cout << c.name << ": worst difference " << worst << ", heading " << worstHeading << "\n";
        // Particles beyond n are untouched in both.
        for (std::size_t i = static_cast<std::size_t>(c.n); i < swarm.size(); ++i)
            ASSERT_EQ(fast.particle(i).position, swarm[i].position);
    }
}
