// The per-frame CPU cost of the particle simulation for 9996 particles:
// every active particle finds its path, advances its phase, interpolates its
// aim and steps. The effect's step and the straightforward reference run in
// the same program on the same swarm, so their ratio does not depend on the
// machine's speed. "shapes": 0 a simple picture (4 outlines), 1 the paths of
// a busy picture (hundreds of outlines).
#include "MotionValues.h"
#include "ParticleBuffers.h"
#include "ParticleRandom.h"
#include "ParticleSwarm.h"
#include "ReferenceParticles.h"
#include "Scenes.h"
#include "SharedGLContext.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int activeParticles = 9996;
constexpr int settlingFrames = 200;
// The parameter defaults.
constexpr MotionValues defaults{1.0f, 0.05f, 0.05f, 0.33f};

std::vector<ShapePath> pathsFor(const benchmark::State& state)
{
    return state.range(0) == 0 ? scenes::fewShapes() : scenes::busyShapes();
}

void report(benchmark::State& state, std::size_t paths)
{
    state.SetItemsProcessed(state.iterations() * activeParticles);
    state.counters["paths"] = static_cast<double>(paths);
    state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations()) * activeParticles,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParticleStepReference(benchmark::State& state)
{
    const auto paths = pathsFor(state);
    ReferenceParticles reference(ParticleSwarm::particleCount);
    reference.particles = scenes::freshSwarm(ParticleSwarm::particleCount, 7);
    ParticleRandom random(11);
    // Let the swarm settle on the paths first, as it is in a running effect.
    for (int frame = 0; frame < settlingFrames; ++frame)
        reference.step(activeParticles, paths, defaults, random);

    for (auto _ : state)
    {
        reference.step(activeParticles, paths, defaults, random);
        benchmark::DoNotOptimize(reference.vertices.data());
        benchmark::ClobberMemory();
    }
    report(state, paths.size());
}

void BM_ParticleStep(benchmark::State& state)
{
    const auto paths = pathsFor(state);
    ParticleSwarm swarm;
    scenes::load(swarm, scenes::freshSwarm(ParticleSwarm::particleCount, 7));
    for (int frame = 0; frame < settlingFrames; ++frame)
        swarm.step(activeParticles, paths, defaults);

    for (auto _ : state)
    {
        swarm.step(activeParticles, paths, defaults);
        benchmark::DoNotOptimize(swarm.particleVertices.data());
        benchmark::ClobberMemory();
    }
    report(state, paths.size());
}

// The whole per-frame update as the effect runs it: the step and the upload
// of the vertex and attribute data into the particle buffers.
void BM_UpdateParticles(benchmark::State& state)
{
    if (!SharedGLContext::makeCurrent())
    {
        state.SkipWithError(SharedGLContext::unavailable().c_str());
        return;
    }
    const auto paths = pathsFor(state);
    ParticleSwarm swarm;
    ParticleBuffers buffers;
    swarm.init(paths, defaults);
    const auto update = [&]
    {
        swarm.step(activeParticles, paths, defaults);
        buffers.upload(swarm.particleVertices, swarm.particleAttributes, activeParticles);
    };
    for (int frame = 0; frame < settlingFrames; ++frame)
        update();

    for (auto _ : state)
        update();
    report(state, paths.size());
    buffers.release();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
} // namespace

BENCHMARK(BM_UpdateParticles)->ArgName("shapes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleStepReference)->ArgName("shapes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleStep)->ArgName("shapes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
