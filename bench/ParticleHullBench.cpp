// What the particle geometry stage costs and saves: the module's strips along
// each particle's shape ("geometry" 1) against the bounding quads they
// replaced ("geometry" 0), drawn with the same uniforms over the same swarm
// in one program, so that the before/after table comes from one run.
//
// BM_ParticleShading: a sparse swarm early in its flight (198 particles, 20
// frames after the start, still scattered over the picture), Blur A 0 or 1.
// Counters, per particle: fragments shaded (pipeline statistics: fragment
// shader invocations; llvmpipe counts 16 for every 4 x 4 block a triangle
// touches), pixels rasterised (samples passed), pixels lit (samples passed
// by the same shading keeping only what shows over black: some channel above
// 2/255; counted per particle, so overlaps do not hide any), lit per shaded
// and lit per rasterised, and triangles (primitives generated; a strip of v
// vertices is v - 2 triangles); and the bound that 4 x 4 blocks put on lit
// per shaded for any geometry. The time is the particle draw with glFinish.
//
// BM_ParticleFrame: the GL work of a frame with every particle the effect
// flies (9996, "Num particles" 1), 20 frames after the start: the content
// pass and the particle draw, glFinish. The wall time is the frame with all
// its GPU work done; the CPU time is the whole process's (llvmpipe's
// rasterising threads included), the work done whatever else the machine
// runs; host_thread_ms is the calling thread's alone, where llvmpipe runs the
// vertex and geometry stages and sorts the triangles into tiles.
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "ParticleDraw.h"
#include "Scenes.h"
#include "SharedGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr std::int64_t seed = 2024;
constexpr int earlyFrames = 20;

int heightOf(std::int64_t lines)
{
    return static_cast<int>(lines);
}

int widthOf(std::int64_t lines)
{
    return static_cast<int>(lines * 16 / 9);
}

// Everything a run draws with: the host's framebuffer, the busy picture as
// input, the effect with its swarm and the particle program under test.
class Scene
{
public:
    Scene(benchmark::State& state, int width, int height, const particledraw::Settings& settings,
          particledraw::Geometry geometry)
        : w(width), h(height)
    {
        if (!SharedGLContext::makeCurrent())
        {
            state.SkipWithError(SharedGLContext::unavailable().c_str());
            return;
        }
        state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        host.create(width, height);
        scenes::busyInput(inputTexture, width, height, GL_LINEAR);
        input = inputTexture.record();
        effect = particledraw::makeEffect(width, height, seed, settings);
        if (!effect || !particledraw::build(program, geometry))
        {
            state.SkipWithError("the effect or the particle program could not be made");
            return;
        }
        count = particledraw::fly(*effect, frame(), earlyFrames);
        ready = true;
    }

    ~Scene()
    {
        if (!SharedGLContext::get().valid())
            return;
        glFinish();
        program.release();
        if (effect)
            effect->DeInitGL();
        effect.reset();
        inputTexture.release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        host.release();
    }

    ProcessOpenGLStruct& frame()
    {
        inputs[0] = &input;
        record = {1, inputs, host.framebuffer()};
        return record;
    }

    void content() { particledraw::drawContent(*effect, frame()); }
    void particles() { particledraw::drawParticles(*effect, program, count, w, h); }

    int w, h;
    bool ready = false;
    int count = 0;
    HostFramebuffer host;
    InputTexture inputTexture;
    // A copy of its record: a frame names its inputs by non-const pointer.
    FFGLTextureStruct input{};
    FFGLTextureStruct* inputs[1] = {};
    ProcessOpenGLStruct record{};
    std::unique_ptr<SkeinflyEffect> effect;
    ShaderProgram program;
};

// The calling thread's own CPU time: llvmpipe runs the vertex and geometry
// stages and the binning there, the rasterising on threads of its own.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

particledraw::Geometry geometryOf(std::int64_t arg)
{
    return arg != 0 ? particledraw::Geometry::hull : particledraw::Geometry::quad;
}

// One query's result for what the particle draw of scene does with program.
GLuint64 measure(Scene& scene, const ShaderProgram& program, GLenum target)
{
    return particledraw::query(target, [&]
                               { particledraw::drawParticles(*scene.effect, program, scene.count, scene.w, scene.h); });
}

// The most lit per shaded that any geometry could reach where shading runs
// on 4 x 4 blocks: the swarm's lit pixels over 16 for every block that holds
// one (blocks start at the framebuffer's corner, as llvmpipe's tiles do).
// Taken over the whole swarm at once, it is close to the bound per particle
// where particles rarely overlap (without glow) and higher where they do.
double blockBound(Scene& scene, const ShaderProgram& litProgram)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    particledraw::drawParticles(*scene.effect, litProgram, scene.count, scene.w, scene.h);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(scene.w) * static_cast<std::size_t>(scene.h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, scene.w, scene.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const auto isLit = [&](int x, int y)
    {
        const unsigned char* p =
            &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(scene.w) + static_cast<std::size_t>(x)) * 4];
        return p[0] > 2 || p[1] > 2 || p[2] > 2;
    };
    double lit = 0.0, blocks = 0.0;
    for (int by = 0; by < scene.h; by += 4)
        for (int bx = 0; bx < scene.w; bx += 4)
        {
            int inBlock = 0;
            for (int y = by; y < std::min(by + 4, scene.h); ++y)
                for (int x = bx; x < std::min(bx + 4, scene.w); ++x)
                    inBlock += isLit(x, y);
            lit += inBlock;
            blocks += inBlock > 0;
        }
    return blocks > 0.0 ? lit / (16.0 * blocks) : 0.0;
}

void BM_ParticleShading(benchmark::State& state)
{
    const int height = heightOf(state.range(1));
    const int width = widthOf(state.range(1));
    const float blurA = static_cast<float>(state.range(2));
    const auto geometry = geometryOf(state.range(0));
    Scene scene(state, width, height, {{"Num particles", 0.02f}, {"Blur A", blurA}}, geometry);
    if (!scene.ready)
        return;
    ShaderProgram litProgram;
    if (!particledraw::build(litProgram, geometry, particledraw::Shading::lit))
    {
        state.SkipWithError("the lit-pixel program could not be made");
        return;
    }
    if (!epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query"))
    {
        state.SkipWithError("GL_ARB_pipeline_statistics_query is missing");
        return;
    }

    const auto shaded = measure(scene, scene.program, GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    const auto rasterised = measure(scene, scene.program, GL_SAMPLES_PASSED);
    const auto triangles = measure(scene, scene.program, GL_PRIMITIVES_GENERATED);
    const auto lit = measure(scene, litProgram, GL_SAMPLES_PASSED);
    const double bound = blockBound(scene, litProgram);
    litProgram.release();

    for (auto _ : state)
    {
        scene.particles();
        glFinish();
    }

    const double n = scene.count;
    state.counters["particles"] = n;
    state.counters["shaded_per_particle"] = static_cast<double>(shaded) / n;
    state.counters["lit_per_particle"] = static_cast<double>(lit) / n;
    state.counters["lit_per_shaded"] = static_cast<double>(lit) / static_cast<double>(shaded);
    state.counters["rasterised_per_particle"] = static_cast<double>(rasterised) / n;
    state.counters["lit_per_rasterised"] = static_cast<double>(lit) / static_cast<double>(rasterised);
    state.counters["lit_per_shaded_bound"] = bound;
    state.counters["triangles_per_particle"] = static_cast<double>(triangles) / n;
}

void BM_ParticleFrame(benchmark::State& state)
{
    const int height = heightOf(state.range(1));
    const int width = widthOf(state.range(1));
    const float blurA = static_cast<float>(state.range(2));
    Scene scene(state, width, height, {{"Num particles", 1.0f}, {"Blur A", blurA}}, geometryOf(state.range(0)));
    if (!scene.ready)
        return;
    glFinish();
    double hostSeconds = 0.0;
    for (auto _ : state)
    {
        const double start = threadSeconds();
        scene.content();
        scene.particles();
        glFinish();
        hostSeconds += threadSeconds() - start;
    }
    state.counters["particles"] = scene.count;
    state.counters["host_thread_ms"] = benchmark::Counter(hostSeconds * 1e3 / static_cast<double>(state.iterations()));
}
} // namespace

BENCHMARK(BM_ParticleShading)
    ->ArgNames({"geometry", "lines", "blurA"})
    ->ArgsProduct({{0, 1}, {720, 1080, 2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrame)
    ->ArgNames({"geometry", "lines", "blurA"})
    ->ArgsProduct({{0, 1}, {1080, 2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
