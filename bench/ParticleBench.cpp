// The per-frame CPU cost of the particle simulation: every active particle
// finds its path, advances its phase, interpolates its aim and steps.
#include "MotionValues.h"
#include "ParticleSystem.h"
#include "SharedRandom.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int activeParticles = 9996;

// About 1000 points along an ellipse, as a capture resamples every outline.
ShapePath ellipse(juce::Point<float> centre, float rx, float ry)
{
    ShapePath path;
    for (int i = 0; i < 1000; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / 1000.0f;
        path.points.push_back(centre + juce::Point<float>(std::cos(angle) * rx, std::sin(angle) * ry));
    }
    return path;
}

ShapePath rectangle(juce::Rectangle<float> area)
{
    const juce::Point<float> corners[] = {area.getBottomLeft(), area.getBottomRight(), area.getTopRight(),
                                          area.getTopLeft()};
    ShapePath path;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 250; ++i)
            path.points.push_back(corners[side] +
                                  (corners[(side + 1) % 4] - corners[side]) * (static_cast<float>(i) / 250.0f));
    return path;
}

// Shares the particles out by the number of points, standing in for length.
std::vector<ShapePath> capturedPaths()
{
    std::vector<ShapePath> paths{ellipse({0.3f, 0.6f}, 0.2f, 0.25f), ellipse({0.75f, 0.7f}, 0.1f, 0.1f),
                                 rectangle({0.5f, 0.1f, 0.4f, 0.3f}), ellipse({0.2f, 0.2f}, 0.05f, 0.08f)};
    float running = 0.0f;
    for (auto& path : paths)
    {
        path.start = running;
        path.weight = 0.25f;
        running += path.weight;
    }
    return paths;
}

void stepParticles(benchmark::State& state)
{
    // The parameter defaults.
    MotionValues::shared() = {1.0f, 0.05f, 0.05f, 0.33f};
    const auto paths = capturedPaths();

    ParticleSystem system;
    system.particles.resize(ParticleSystem::particleCount);
    system.particleVertices.assign(ParticleSystem::particleCount, {0.5f, 0.5f, 0.0f});
    system.particleAttributes.assign(ParticleSystem::particleCount, {0.0f, 0.0f, 0.0f, 0.0f});
    auto& random = SharedRandom::instance();
    for (auto& p : system.particles)
    {
        p.position = {random.nextFloat(), random.nextFloat()};
        p.spin = random.nextFloat();
        p.variation = random.nextFloat();
    }
    // Let the swarm settle on the paths first, as it is in a running effect.
    for (int frame = 0; frame < 200; ++frame)
        system.stepParticles(activeParticles, paths);

    for (auto _ : state)
    {
        system.stepParticles(activeParticles, paths);
        benchmark::DoNotOptimize(system.particleVertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * activeParticles);
    state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations()) * activeParticles,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(stepParticles)->Unit(benchmark::kMicrosecond);
