// One capture of a busy 1920 x 1080 picture at "Sample scale" 0.25: the
// sample pass, the read-back, the tracing and the path building; and the
// tracing and path building alone on the same sample.
#include "HeadlessGLContext.h"
#include "HostFramebuffer.h"
#include "OutlineTracer.h"
#include "SamplePass.h"
#include "Scenes.h"
#include "SkeinflyEffect.h"

#include <benchmark/benchmark.h>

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

HeadlessGLContext& context()
{
    static HeadlessGLContext instance;
    static const bool created = instance.create(3, 3);
    (void)created;
    return instance;
}

void BM_Capture(benchmark::State& state)
{
    if (!context().valid())
    {
        state.SkipWithError(("no headless OpenGL context: " + context().error()).c_str());
        return;
    }
    context().makeCurrent();

    HostFramebuffer host;
    host.create(frameWidth, frameHeight);

    GLuint inputTexture = scenes::busyPictureTexture(frameWidth, frameHeight);
    const FFGLTextureStruct input{frameWidth, frameHeight, frameWidth, frameHeight, inputTexture};

    // The effect's main program draws the sample, as in a frame.
    auto effect = std::make_unique<SkeinflyEffect>();
    const FFGLViewportStruct viewport{0, 0, frameWidth, frameHeight};
    effect->InitGL(&viewport);
    SamplePass pass;
    OutlineTracer tracer;
    glFinish();

    for (auto _ : state)
    {
        pass.render(*effect, input, sampleScale, 0.05f);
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
    glDeleteTextures(1, &inputTexture);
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
} // namespace
