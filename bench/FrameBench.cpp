// Whole frames at 1280 x 720 as a host sends them: code 17 through the
// loaded module's plugMain, with the parameter defaults (2496 particles) and
// with every particle (9996), without and with a capture ("update" on). The
// CPU time is the host thread's own; llvmpipe rasterises on threads of its
// own, so "finish" 1 adds glFinish and its wall time is the frame with the
// GPU work done.
#include "EffectInstance.h"
#include "HostedModule.h"
#include "Scenes.h"
#include "SharedGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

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
    HostedModule module;
    std::string error;
    if (!module.open(SKEINFLY_MODULE_PATH, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    EffectInstance effect(module, "FrameBench", "1");
    const cv::Size size(frameWidth, frameHeight);
    if (effect.start(size, size, false, error) != EffectInstance::Start::ok)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    // Top row first, so upside down to GL, which no frame minds.
    effect.upload(scenes::busyPicture(frameWidth, frameHeight).data);
    effect.setParameter(numParticlesParam, numParticles);
    // The first frame captures; some more let the swarm settle.
    for (int frame = 0; frame < 60; ++frame)
        effect.processFrame();
    effect.setParameter(updateParam, capture ? 1.0f : 0.0f);
    glFinish();

    for (auto _ : state)
    {
        effect.processFrame();
        if (finish)
            glFinish();
    }
    glFinish();
    effect.stop();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
} // namespace

BENCHMARK(BM_Frame)
    ->ArgNames({"capture", "finish", "allParticles"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
