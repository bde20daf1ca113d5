// What the OBS filter costs on top of the effect: the same frame (the busy
// picture at 1280 x 720, Skeinfly's defaults, outlines traced once) through
// skeinfly-render's host session on a headless context, and through OBS
// (libobs under Xvfb, the plug-in of the build on a source of the
// benchmark's own, drawn as a scene draws it). The CPU time is the
// benchmark thread's own; llvmpipe and OBS's video thread work on threads of
// their own. Counters per frame: the GL calls made through libepoxy (the
// module's, and in OBS the filter's own: OBS itself calls GL through its own
// loader), and in OBS the calls that make the thread wait for the GPU
// (GLWaitCounter), counted after the first capture. Each OBS iteration waits
// for a new OBS frame outside the timing, so that each draws one effect step;
// "secondDraw" times a second draw of the filter in the same frame, from its
// cache; "filter" 0 is the source drawn without the filter, OBS's own cost;
// "sound" 1 has the filter hear a click track from a source in OBS (the
// spectrum and the beat handed over every frame), whose difference to
// "sound" 0 is what hearing adds on the graphics thread.
#include "EffectInstance.h"
#include "GLCallCounter.h"
#include "GLWaitCounter.h"
#include "HostedModule.h"
#include "ObsSession.h"
#include "Scenes.h"
#include "SharedGLContext.h"
#include "SourceSnapshot.h"
#include "TestPictureSource.h"
#include "TestSound.h"
#include "TestSoundSource.h"

#include <benchmark/benchmark.h>
#include <obs.h>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <string>

namespace
{
constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;

bool installCounters()
{
    bool all = true;
#define COUNTED(name) all = glcalls::install<&epoxy_##name>(#name, epoxy_##name) && all;
#include "ModuleGLFunctions.inc"
#include "ObsPluginGLFunctions.inc"
#undef COUNTED
    return all;
}

cv::Mat busyBgra()
{
    cv::Mat bgra;
    cv::cvtColor(scenes::busyPicture(frameWidth, frameHeight), bgra, cv::COLOR_RGBA2BGRA);
    return bgra;
}

void BM_HostSessionFrame(benchmark::State& state)
{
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
    EffectInstance effect(module, "ObsFilterBench", "1");
    const cv::Size size(frameWidth, frameHeight);
    if (effect.start(size, size, false, error) != EffectInstance::Start::ok || !installCounters())
    {
        state.SkipWithError(error.empty() ? "no GL call counters" : error.c_str());
        return;
    }
    effect.upload(busyBgra());
    for (int frame = 0; frame < 30; ++frame)
        effect.processFrame();
    glFinish();
    std::int64_t frames = 0;
    std::uint64_t calls = 0;
    for (auto _ : state)
    {
        // Each frame starts with llvmpipe idle, as each OBS frame does.
        state.PauseTiming();
        glFinish();
        const std::uint64_t before = glcalls::total();
        state.ResumeTiming();
        effect.processFrame();
        calls += glcalls::total() - before;
        ++frames;
    }
    state.counters["glCalls"] = static_cast<double>(calls) / static_cast<double>(frames);
    glFinish();
    effect.stop();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// libobs once per process, torn down at exit.
ObsSession* obs(std::string& error)
{
    static ObsSession session;
    static std::string problem;
    static const bool started = [&]
    {
        // 10 frames a second: time for a frame's step and a second draw.
        if (!session.start(frameWidth, frameHeight, 10, SKEINFLY_OBS_PLUGIN, SKEINFLY_OBS_DATA, problem))
            return false;
        TestPictureSource::registerTypes();
        TestSoundSource::registerType();
        std::atexit([] { session.stop(); });
        return true;
    }();
    error = problem;
    return started ? &session : nullptr;
}

void BM_ObsFilterFrame(benchmark::State& state)
{
    const bool withFilter = state.range(0) != 0;
    const bool secondDraw = state.range(1) != 0;
    const bool sound = state.range(2) != 0;
    std::string error;
    if (obs(error) == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    obs_source_t* source = TestPictureSource::create("busy", busyBgra());
    obs_source_t* filter = nullptr;
    obs_source_t* clicks =
        sound ? TestSoundSource::create("clicks", TestSound(TestSoundSource::rate, 8.0).clicks(120.0, 0.8f).samples())
              : nullptr;
    if (withFilter)
    {
        // The host session's frame: outlines traced once.
        obs_data_t* settings = obs_data_create();
        obs_data_set_bool(settings, "Auto update", false);
        obs_data_set_string(settings, "audio_source", sound ? "clicks" : "");
        filter = obs_source_create_private("skeinfly_filter", "Skeinfly", settings);
        obs_data_release(settings);
        obs_source_filter_add(source, filter);
    }
    SourceSnapshot target(frameWidth, frameHeight);
    for (int frame = 0; frame < 30; ++frame)
    {
        ObsSession::waitForNextFrame();
        target.draw(source);
    }
    obs_enter_graphics();
    const bool counting = installCounters();
    auto* waits = new GLWaitCounter;
    obs_leave_graphics();
    std::int64_t frames = 0;
    std::uint64_t calls = 0;
    int waited = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new frame, and with secondDraw its step drawn already: the timed
        // draw must fall in the same frame, which a loaded machine may miss.
        for (bool sameFrame = false; !sameFrame;)
        {
            ObsSession::waitForNextFrame();
            const uint64_t frame = obs_get_video_frame_time();
            if (secondDraw)
                target.draw(source);
            sameFrame = obs_get_video_frame_time() == frame;
        }
        const std::uint64_t callsBefore = glcalls::total();
        const int waitsBefore = waits->counts().total();
        state.ResumeTiming();
        target.draw(source);
        state.PauseTiming();
        calls += glcalls::total() - callsBefore;
        waited += waits->counts().total() - waitsBefore;
        state.ResumeTiming();
        ++frames;
    }
    // Per timed draw: the frame's step, or the second draw from the cache.
    const double n = static_cast<double>(frames);
    if (counting)
        state.counters["glCalls"] = static_cast<double>(calls) / n;
    state.counters["gpuWaits"] = static_cast<double>(waited) / n;
    obs_enter_graphics();
    delete waits;
    obs_leave_graphics();
    if (filter != nullptr)
    {
        obs_source_filter_remove(source, filter);
        obs_source_release(filter);
    }
    obs_source_release(source);
    obs_source_release(clicks);
    obs_wait_for_destroy_queue();
}
} // namespace

BENCHMARK(BM_HostSessionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObsFilterFrame)
    ->ArgNames({"filter", "secondDraw", "sound"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
