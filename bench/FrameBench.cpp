// Whole frames at 1280 x 720 as a host sends them: code 17 through the
// loaded module's plugMain, with the parameter defaults (2496 particles) and
// with every particle (9996), without and with a capture ("update" on). The
// CPU time is the host thread's own; llvmpipe rasterises on threads of its
// own, so "finish" 1 adds glFinish and its wall time is the frame with the
// GPU work done.
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "LoadedModule.h"
#include "Scenes.h"
#include "SharedGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace
{
constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;
constexpr FFUInt32 numParticlesParam = 5;
constexpr FFUInt32 updateParam = 10;

void BM_Frame(benchmark::State& state)
{
    const bool capture = state.range(0) != 0;
    const bool finish = state.range(1) != 0;
    const float numParticles = state.range(2) != 0 ? 1.0f : 0.25f;
    if (!SharedGLContext::makeCurrent())
    {
        state.SkipWithError(SharedGLContext::unavailable().c_str());
        return;
    }
    // Names the GL implementation in the results (scripts/bench.sh shows it).
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    LoadedModule module;
    if (!module.load(SKEINFLY_MODULE_PATH))
    {
        state.SkipWithError(module.error().c_str());
        return;
    }

    HostFramebuffer host;
    host.create(frameWidth, frameHeight);

    InputTexture input;
    scenes::busyInput(input, frameWidth, frameHeight, GL_LINEAR);

    FFInstanceID instance = module.instantiate(frameWidth, frameHeight);
    module.setParameter(instance, numParticlesParam, numParticles);
    // The first frame captures; some more let the swarm settle.
    for (int frame = 0; frame < 60; ++frame)
        module.processFrame(instance, input.record(), host.framebuffer());
    module.setParameter(instance, updateParam, capture ? 1.0f : 0.0f);
    glFinish();

    for (auto _ : state)
    {
        module.processFrame(instance, input.record(), host.framebuffer());
        if (finish)
            glFinish();
    }
    glFinish();

    module.deinstantiate(instance);
    module.deinitialise();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host.release();
    input.release();
}
} // namespace

BENCHMARK(BM_Frame)
    ->ArgNames({"capture", "finish", "allParticles"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
