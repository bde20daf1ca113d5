// The fixed population of 10000 particles of one instance: they steer
// toward aim points running along the paths and write their vertex data in
// place; updateParticles uploads the first n into the particle vertex array.
#pragma once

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
    // particleVertexArray bound.
    void updateParticles(int n, const std::vector<ShapePath>& paths);
    // The CPU part of updateParticles, without GL (benchmarks, tests).
    void stepParticles(int n, const std::vector<ShapePath>& paths);
    void stepParticle(Particle& particle, int index, juce::Point<float> aim);
    // Deletes the vertex array and buffers; harmless twice.
    void release();

    std::vector<Particle> particles;
    std::vector<std::array<float, 3>> particleVertices;
    std::vector<std::array<float, 4>> particleAttributes;
    GLuint particleVertexArray = 0;
    GLuint particleVertexBuffer = 0;
    GLuint particleAttributeBuffer = 0;
    bool particleBuffersPending = true;
};
