// The particle step written the straightforward way: one record per
// particle, one particle at a time, the C library's cos, sin, atan2 and
// fmod, and a scan of the paths for every particle. The benchmarks time the
// effect's step against it and the tests hold the effect's trajectories to
// it; the module does not contain it.
#pragma once

#include "MotionValues.h"
#include "Particle.h"
#include "ParticleRandom.h"
#include "ShapePath.h"

#include <array>
#include <vector>

class ReferenceParticles
{
public:
    // count records, slots at their start values.
    explicit ReferenceParticles(std::size_t count);

    // Moves the first n particles; respawns draw from random.
    void step(int n, const std::vector<ShapePath>& paths, const MotionValues& motion, ParticleRandom& random);

    // Fresh random position, spin and variation (in that order), orbit and
    // phase from the spin; heading, reach and moved back to 0.
    static void respawn(Particle& particle, ParticleRandom& random);

    std::vector<Particle> particles;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 4>> attributes;

private:
    void stepParticle(std::size_t index, juce::Point<float> aim, const MotionValues& motion, ParticleRandom& random);
};
