// Frames at 1920 x 1080 through the loaded module's plugMain, sent as a real
// host sends them: it flushes where it would swap buffers and never waits for
// the GPU, which therefore runs behind the host thread. Per frame:
//   cpu_time   the host thread's time inside code 17 (llvmpipe rasterises on
//              threads of its own, which this leaves out);
//   real_time  the wall time of a frame, for the record: on llvmpipe any
//              read-back waits for all queued work on the CPU, so it shows
//              little of what a GPU driver would gain;
//   code17_ms  the host thread's wall time inside code 17, waits included;
//   waits      the calls that make the host thread wait for the GPU on a real
//              driver (client-memory reads, glFinish, timed fence waits,
//              maps of unlanded pack buffers), counted after the first frame.
// Arguments: autoUpdate (capture every frame), moving (a new picture is
// uploaded before every frame, as live video is; the upload, which on
// llvmpipe waits for the GPU to be done with the texture, is left out of the
// times, so a moving row's wall time shows nothing), particles (0: none,
// 1: all 9996) and blurA ("Blur A" 0 or 1).
#include "EffectInstance.h"
#include "GLWaitCounter.h"
#include "HostedModule.h"
#include "Scenes.h"
#include "SharedGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <opencv2/core.hpp>

#include <chrono>
#include <cstdint>
#include <string>

namespace
{
constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr FFUInt32 numParticlesParam = 5;
constexpr FFUInt32 autoUpdateParam = 9;
constexpr FFUInt32 blurAParam = 16;

void BM_PipelinedHost(benchmark::State& state)
{
    const bool autoUpdate = state.range(0) != 0;
    const bool moving = state.range(1) != 0;
    const float numParticles = state.range(2) != 0 ? 1.0f : 0.0f;
    const float blurA = static_cast<float>(state.range(3));
    if (!SharedGLContext::makeCurrent())
    {
        state.SkipWithError(SharedGLContext::unavailable().c_str());
        return;
    }
    HostedModule module;
    std::string error;
    if (!module.open(SKEINFLY_MODULE_PATH, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    EffectInstance effect(module, "PipelinedHostBench", "1");
    const cv::Size size(frameWidth, frameHeight);
    if (effect.start(size, size, false, error) != EffectInstance::Start::ok)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    // Live video: two different busy pictures in turn, uploaded as a host
    // uploads each new video frame (outside the measured time).
    const cv::Mat pictures[2] = {scenes::busyPicture(frameWidth, frameHeight), []
                                 {
                                     cv::Mat mirrored;
                                     cv::flip(scenes::busyPicture(frameWidth, frameHeight), mirrored, 1);
                                     return mirrored;
                                 }()};
    effect.upload(pictures[0].data);
    effect.setParameter(numParticlesParam, numParticles);
    effect.setParameter(blurAParam, blurA);
    // The first frame makes the first outlines (the one capture that may
    // wait); a few more fill the pipeline.
    for (int frame = 0; frame < 4; ++frame)
    {
        effect.processFrame();
        glFlush();
    }
    effect.setParameter(autoUpdateParam, autoUpdate ? 1.0f : 0.0f);
    glFinish();

    GLWaitCounter counter;
    std::int64_t frame = 0;
    std::chrono::duration<double, std::milli> inside{0};
    for (auto _ : state)
    {
        if (moving)
        {
            state.PauseTiming();
            effect.upload(pictures[frame % 2].data);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        effect.processFrame();
        inside += std::chrono::steady_clock::now() - start;
        glFlush();
        ++frame;
    }
    state.counters["waits"] =
        benchmark::Counter(static_cast<double>(counter.counts().total()), benchmark::Counter::kAvgIterations);
    state.counters["code17_ms"] = benchmark::Counter(inside.count(), benchmark::Counter::kAvgIterations);
    glFinish();
    effect.stop();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
} // namespace

// The capture's own cost: no particles, Auto update off and on, a still and
// a moving picture.
BENCHMARK(BM_PipelinedHost)
    ->ArgNames({"autoUpdate", "moving", "particles", "blurA"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
// Whole frames with every particle; "Blur A" 1 makes each particle's glow
// cover many more pixels. Few iterations: a frame takes up to a second here.
BENCHMARK(BM_PipelinedHost)
    ->ArgNames({"autoUpdate", "moving", "particles", "blurA"})
    ->ArgsProduct({{0, 1}, {0}, {1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(12);
