// The GL calls of one frame as a host sends it (code 17 through the loaded
// module's plugMain, 1280 x 720, parameter defaults), counted: every GL entry
// point that the module imports from libepoxy (ModuleGLFunctions.inc, made
// from the module's own symbol table at build time) is wrapped by a counter
// in libepoxy's dispatch table, which the module and this program share. The
// counters are per frame: all calls, uniform writes (glUniform*), state and
// object queries (glGet*, glIs*), among them uniform look-ups by name
// (glGetUniformLocation), and draws (glDraw*). Linux only: the
// Windows module carries its own copy of libepoxy. The counters stay in
// place for the rest of the program.
#include "GLCallCounter.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "LoadedModule.h"
#include "Scenes.h"
#include "SharedGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;
constexpr FFUInt32 updateParam = 10;

// Wraps every entry point the module imports; false when one cannot be had.
bool installCounters()
{
    bool all = true;
#define COUNTED(name) all = glcalls::install<&epoxy_##name>(#name, epoxy_##name) && all;
#include "ModuleGLFunctions.inc"
#undef COUNTED
    return all;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void BM_FrameGLCalls(benchmark::State& state)
{
    const bool capture = state.range(0) != 0;
    if (!SharedGLContext::makeCurrent())
    {
        state.SkipWithError(SharedGLContext::unavailable().c_str());
        return;
    }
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

    if (!installCounters())
    {
        state.SkipWithError("an entry point the module imports has no address");
        return;
    }
    FFInstanceID instance = module.instantiate(frameWidth, frameHeight);
    for (int frame = 0; frame < 10; ++frame)
        module.processFrame(instance, input.record(), host.framebuffer());
    module.setParameter(instance, updateParam, capture ? 1.0f : 0.0f);
    glcalls::reset();

    std::int64_t frames = 0;
    for (auto _ : state)
    {
        module.processFrame(instance, input.record(), host.framebuffer());
        ++frames;
    }

    std::uint64_t all = 0, uniforms = 0, queries = 0, lookups = 0, draws = 0;
    for (const auto& w : glcalls::wrapped())
    {
        all += w.calls;
        if (startsWith(w.name, "glUniform"))
            uniforms += w.calls;
        if (startsWith(w.name, "glGet") || startsWith(w.name, "glIs"))
            queries += w.calls;
        if (std::strcmp(w.name, "glGetUniformLocation") == 0)
            lookups += w.calls;
        if (startsWith(w.name, "glDraw"))
            draws += w.calls;
    }
    glFinish();
    module.deinstantiate(instance);
    module.deinitialise();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host.release();
    input.release();

    const double n = static_cast<double>(frames);
    state.counters["glCalls"] = static_cast<double>(all) / n;
    state.counters["uniformWrites"] = static_cast<double>(uniforms) / n;
    state.counters["queries"] = static_cast<double>(queries) / n;
    state.counters["uniformLookups"] = static_cast<double>(lookups) / n;
    state.counters["draws"] = static_cast<double>(draws) / n;
}
} // namespace

// The counts do not vary from frame to frame; a fixed number of frames keeps
// the run short whatever the machine's load.
BENCHMARK(BM_FrameGLCalls)->ArgNames({"capture"})->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);
