// One capture of a busy 1920 x 1080 picture at "Sample scale" 0.25: the
// sample pass, the read-back, the tracing and the path building; and the
// tracing and path building alone on the same sample, from its levels and
// from its edges.
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "OutlineTracer.h"
#include "SamplePass.h"
#include "Scenes.h"
#include "SharedGLContext.h"
#include "SkeinflyEffect.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <vector>

namespace
{
constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr float sampleScale = 0.25f;

void reportPaths(benchmark::State& state, const OutlineTracer& tracer)
{
    std::size_t points = 0;
    for (const auto& path : tracer.shapePaths())
        points += path.points.size();
    state.counters["paths"] = static_cast<double>(tracer.shapePaths().size());
    state.counters["points"] = static_cast<double>(points);
}

void BM_Capture(benchmark::State& state)
{
    if (!SharedGLContext::makeCurrent())
    {
        state.SkipWithError(SharedGLContext::unavailable().c_str());
        return;
    }

    HostFramebuffer host;
    host.create(frameWidth, frameHeight);

    InputTexture input;
    scenes::busyInput(input, frameWidth, frameHeight, GL_LINEAR);

    // The effect's main program draws the sample, as in a frame.
    auto effect = std::make_unique<SkeinflyEffect>();
    const FFGLViewportStruct viewport{0, 0, frameWidth, frameHeight};
    effect->InitGL(&viewport);
    SamplePass pass;
    OutlineTracer tracer;
    glFinish();

    for (auto _ : state)
    {
        pass.render(*effect, input.record(), sampleScale, 0.05f);
        const SamplePass::Image sample = pass.readBack();
        tracer.traceImage(sample.bytes, sample.width, sample.height, false);
        glFinish();
    }
    reportPaths(state, tracer);

    pass.release();
    effect->DeInitGL();
    effect.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host.release();
    input.release();
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_TraceImage(benchmark::State& state)
{
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> sample = scenes::busySample(frameWidth, frameHeight, sampleScale, width, height);
    const bool singleShape = state.range(0) != 0;
    OutlineTracer tracer;
    for (auto _ : state)
        tracer.traceImage(sample.data(), width, height, singleShape);
    reportPaths(state, tracer);
}
BENCHMARK(BM_TraceImage)->Arg(0)->Arg(1)->ArgName("singleShape")->Unit(benchmark::kMillisecond);

// "Outline source" Edges: the same picture's levels, as the sample pass
// leaves them for the edge detector, traced at the default threshold.
void BM_TraceEdges(benchmark::State& state)
{
    int width = 0;
    int height = 0;
    SamplePass::sampleSize(frameWidth, frameHeight, sampleScale, width, height);
    cv::Mat grey;
    cv::cvtColor(scenes::busyPicture(frameWidth, frameHeight), grey, cv::COLOR_RGBA2GRAY);
    cv::Mat sample;
    cv::resize(grey, sample, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    const bool singleShape = state.range(0) != 0;
    OutlineTracer tracer;
    for (auto _ : state)
        tracer.traceEdges(sample.ptr(), width, height, 0.5f, singleShape);
    reportPaths(state, tracer);
}
BENCHMARK(BM_TraceEdges)->Arg(0)->Arg(1)->ArgName("singleShape")->Unit(benchmark::kMillisecond);
} // namespace
