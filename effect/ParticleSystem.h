// The fixed population of 10000 particles of one instance: they steer
// toward aim points running along the paths and write their vertex data in
// place; updateParticles uploads the first n into the particle vertex array.
//
// The records are kept field by field, one array per field of Particle, so
// that the step works on four particles at a time; particle() and
// setParticle() show and take one whole record. What the GL buffers receive
// (the two slot arrays) is laid out per particle, as the shaders read it.
#pragma once

#include "MotionValues.h"
#include "Particle.h"
#include "ShapePath.h"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <vector>

class ParticleSystem
{
public:
    static constexpr int particleCount = 10000;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Creates the population (existing particles keep their state) and runs
    // one update of all of them, which creates the GL objects.
    void initParticles(const std::vector<ShapePath>& paths);
    // Moves the first n particles and uploads their data; leaves
    // particleVertexArray bound. n is limited to the population.
    void updateParticles(int n, const std::vector<ShapePath>& paths);
    // The CPU part of updateParticles, without GL (benchmarks, tests), with
    // the process-wide motion values.
    void stepParticles(int n, const std::vector<ShapePath>& paths);
    // One step of particle index toward aim; writes its two slots.
    void stepParticle(int index, juce::Point<float> aim, const MotionValues& motion);
    // Deletes the vertex array and buffers; the next update creates them
    // anew (a later InitGL may bring a new context). Harmless twice.
    void release();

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

    // Particle i owns slot i of both arrays.
    std::vector<std::array<float, 3>> particleVertices;
    std::vector<std::array<float, 4>> particleAttributes;
    GLuint particleVertexArray = 0;
    GLuint particleVertexBuffer = 0;
    GLuint particleAttributeBuffer = 0;
    bool particleBuffersPending = true;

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
    void upload(int n);

    std::array<std::vector<float>, fieldCount> fields;
};
