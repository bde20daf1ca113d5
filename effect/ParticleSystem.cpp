#include "ParticleSystem.h"

// Placeholder until the simulation lands.
void ParticleSystem::initParticles(const std::vector<ShapePath>& paths)
{
    particleVertices.assign(particleCount, {0.5f, 0.5f, 0.0f});
    particleAttributes.assign(particleCount, {0.0f, 0.0f, 0.0f, 0.0f});
    particles.resize(particleCount);
    updateParticles(particleCount, paths);
}
void ParticleSystem::updateParticles(int n, const std::vector<ShapePath>& paths)
{
    stepParticles(n, paths);
    if (particleBuffersPending)
    {
        glGenVertexArrays(1, &particleVertexArray);
        glGenBuffers(1, &particleVertexBuffer);
        glGenBuffers(1, &particleAttributeBuffer);
        particleBuffersPending = false;
    }
    glBindVertexArray(particleVertexArray);
}
void ParticleSystem::stepParticles(int, const std::vector<ShapePath>&) {}
void ParticleSystem::stepParticle(Particle&, int, juce::Point<float>) {}
void ParticleSystem::release()
{
    if (particleVertexArray != 0)
        glDeleteVertexArrays(1, &particleVertexArray);
    if (particleVertexBuffer != 0)
        glDeleteBuffers(1, &particleVertexBuffer);
    if (particleAttributeBuffer != 0)
        glDeleteBuffers(1, &particleAttributeBuffer);
    particleVertexArray = particleVertexBuffer = particleAttributeBuffer = 0;
}
