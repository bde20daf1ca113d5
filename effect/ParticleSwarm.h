// The fixed population of 10000 particles of one instance: they steer
// toward aim points running along the paths and write their vertex data in
// place, into the two slot arrays that ParticleBuffers uploads. No GL. The
// swarm owns its random generator, so that swarms stepped on different
// threads share nothing.
//
// The records are kept field by field, one array per field of Particle, so
// that the step works on four particles at a time; particle() and
// setParticle() show and take one whole record. The slot arrays are laid out
// per particle, as the shaders read them.
#pragma once

#include "MotionValues.h"
#include "Particle.h"
#include "ParticleRandom.h"
#include "ShapePath.h"

#include <array>
#include <cstddef>
#include <vector>

class ParticleSwarm
{
public:
    static constexpr int particleCount = 10000;

    ParticleSwarm() = default;
    ParticleSwarm(const ParticleSwarm&) = delete;
    ParticleSwarm& operator=(const ParticleSwarm&) = delete;

    // Creates the population (existing particles keep their state) and runs
    // one step of all of them.
    void init(const std::vector<ShapePath>& paths, const MotionValues& motion);
    // Moves the first n particles along the paths and writes their slots; n
    // is limited to the population. The motion values are taken by value:
    // the step's stores into the records cannot alias them.
    void step(int n, const std::vector<ShapePath>& paths, MotionValues motion);
    // One step of particle index toward aim; writes its two slots.
    void stepParticle(int index, juce::Point<float> aim, const MotionValues& motion);

    // The number of particle records.
    std::size_t size() const { return fields[0].size(); }
    // Sets the number of records; added ones are all zero. Allocates: for
    // setting up, never per frame.
    void resize(std::size_t count);
    Particle particle(std::size_t index) const;
    void setParticle(std::size_t index, const Particle& particle);

    // The path that particle t = index / n follows: the first whose
    // [start, start + weight] holds t, else an empty path.
    static const ShapePath& pathFor(float t, const std::vector<ShapePath>& paths);
    // The point at fraction phase (only its fractional part counts) along
    // the closed path; (0.5, 0.5) for a path without points.
    static juce::Point<float> aimOnPath(const ShapePath& path, float phase);
    // Where a phase places a particle's aim along its path: 0 at the path's
    // start, below 1; 0 for a phase that is not finite.
    static float placeOnPath(float phase);
    // Writes the first n particles' places on their paths (placeOnPath of
    // their phases) into the z of their vertex slots, which the step leaves
    // alone: the particle program reads them from there.
    void writePlaces(int n);

    // Where new particles and respawns draw their position, spin and
    // variation; seeded from the clocks when the swarm is made.
    ParticleRandom& random() { return generator; }
    const ParticleRandom& random() const { return generator; }

    // Particle i owns slot i of both arrays.
    std::vector<std::array<float, 3>> particleVertices;
    std::vector<std::array<float, 4>> particleAttributes;

private:
    // One array per field of Particle, and the phase rate, which follows
    // from spin alone and is kept so that the step need not form it anew.
    enum Field
    {
        variation,
        phase,
        aimOffsetX,
        aimOffsetY,
        positionX,
        positionY,
        headingX,
        headingY,
        reach,
        moved,
        spin,
        orbitAngle,
        phaseRate,
        // Not state: where the step's aim points wait for the vector pass.
        scratchX,
        scratchY,
        fieldCount
    };

    float* field(Field f) { return fields[static_cast<std::size_t>(f)].data(); }
    const float* field(Field f) const { return fields[static_cast<std::size_t>(f)].data(); }

    // Fresh random position, spin and variation; orbit and phase from spin.
    void respawn(std::size_t index);
    void writeSlots(std::size_t index);
    // The step after the phase advance, for particle index aiming at (ax, ay).
    void stepOne(std::size_t index, float ax, float ay, const MotionValues& motion);
#if defined(__SSE2__)
    // The same for particles index to index + 3.
    void stepFour(std::size_t index, const float* ax, const float* ay, const MotionValues& motion);
#endif

    std::array<std::vector<float>, fieldCount> fields;
    ParticleRandom generator;
};
