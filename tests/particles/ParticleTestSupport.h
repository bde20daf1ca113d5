// Helpers shared by the particle tests: a population laid out by hand
// (no GL, no generator) and paths traced from simple figures.
#pragma once

#include "MotionValues.h"
#include "ParticleSwarm.h"
#include "ShapePath.h"

#include <cmath>
#include <vector>

namespace particletest
{
// count particles spread over the picture, slots at their start values.
inline void populate(ParticleSwarm& swarm, int count)
{
    swarm.resize(static_cast<std::size_t>(count));
    swarm.particleVertices.assign(static_cast<std::size_t>(count), {0.5f, 0.5f, 0.0f});
    swarm.particleAttributes.assign(static_cast<std::size_t>(count), {0.0f, 0.0f, 0.0f, 0.0f});
    for (int i = 0; i < count; ++i)
    {
        Particle p;
        const float s = static_cast<float>(i) / static_cast<float>(count);
        p.position = {s, std::fmod(s * 7.0f, 1.0f)};
        p.spin = std::fmod(s * 13.0f, 1.0f);
        p.variation = s;
        swarm.setParticle(static_cast<std::size_t>(i), p);
    }
}

// Every record of the population, in order.
inline std::vector<Particle> records(const ParticleSwarm& swarm)
{
    std::vector<Particle> all;
    for (std::size_t i = 0; i < swarm.size(); ++i)
        all.push_back(swarm.particle(i));
    return all;
}

// A closed circle of pointCount points, one weight-1 path.
inline ShapePath circle(juce::Point<float> centre, float radius, int pointCount = 1000)
{
    ShapePath path;
    for (int i = 0; i < pointCount; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(pointCount);
        path.points.push_back(centre + juce::Point<float>(std::cos(angle), std::sin(angle)) * radius);
    }
    path.length = 6.2831853f * radius;
    path.weight = 1.0f;
    return path;
}

// A path whose every point is the same: wherever the phase is, the aim is it.
inline ShapePath spot(juce::Point<float> at, float start, float weight)
{
    ShapePath path;
    path.points.assign(10, at);
    path.start = start;
    path.weight = weight;
    return path;
}

// With wobble 0 the particle stays put, and with strictness 1 its reach and
// heading are the distance and direction of the point it aimed at.
inline juce::Point<float> aimSeen(const Particle& p)
{
    return p.position + p.heading * p.reach;
}

} // namespace particletest
