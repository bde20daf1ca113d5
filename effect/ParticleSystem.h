// The fixed population of 10000 particles of one instance: they steer
// toward aim points running along the paths and write their vertex data in
// place; updateParticles uploads the first n into the particle vertex array.
#pragma once

#include "MotionValues.h"
#include "Particle.h"
#include "ShapePath.h"

#include <epoxy/gl.h>

#include <array>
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

    // The path that particle t = index / n follows: the first whose
    // [start, start + weight] holds t, else an empty path.
    static const ShapePath& pathFor(float t, const std::vector<ShapePath>& paths);
    // The point at fraction phase (only its fractional part counts) along
    // the closed path; (0.5, 0.5) for a path without points.
    static juce::Point<float> aimOnPath(const ShapePath& path, float phase);

    // Particle i owns slot i of both arrays.
    std::vector<Particle> particles;
    std::vector<std::array<float, 3>> particleVertices;
    std::vector<std::array<float, 4>> particleAttributes;
    GLuint particleVertexArray = 0;
    GLuint particleVertexBuffer = 0;
    GLuint particleAttributeBuffer = 0;
    bool particleBuffersPending = true;

private:
    // Fresh random position, spin and variation; orbit and phase from spin.
    static void respawn(Particle& particle);
    void upload(int n);
};
