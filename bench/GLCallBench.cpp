// The GL calls of one frame as a host sends it (code 17 through the loaded
// module's plugMain, 1280 x 720, parameter defaults), counted: every GL entry
// point that the module imports from libepoxy (ModuleGLFunctions.inc, made
// from the module's own symbol table at build time) is wrapped by a counter
// in libepoxy's dispatch table, which the module and this program share. The
// counters are per frame: all calls, uniform writes (glUniform*), state and
// object queries (glGet*, glIs*) and draws (glDraw*). Linux only: the
// Windows module carries its own copy of libepoxy.
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "LoadedModule.h"
#include "Scenes.h"
#include "SharedGLContext.h"

#include <benchmark/benchmark.h>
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

struct Wrapped
{
    const char* name;
    // Whether the dispatch slot still holds the counter: libepoxy replaces
    // a slot's contents when it resolves an entry point for the first time.
    bool (*installed)();
    std::uint64_t calls = 0;
};

std::vector<Wrapped>& wrapped()
{
    static std::vector<Wrapped> all;
    return all;
}

template <auto* Slot> struct Counter
{
    static inline std::remove_pointer_t<decltype(Slot)> real = nullptr;
    static inline std::size_t index = 0;
};

template <auto* Slot, typename R, typename... A> R GLAPIENTRY counted(A... args)
{
    ++wrapped()[Counter<Slot>::index].calls;
    return Counter<Slot>::real(args...);
}

template <auto* Slot, typename R, typename... A> void install(const char* name, R(GLAPIENTRY*)(A...))
{
    if (*Slot == &counted<Slot, R, A...>)
        return;
    if (Counter<Slot>::real == nullptr)
    {
        Counter<Slot>::index = wrapped().size();
        wrapped().push_back({name, [] { return *Slot == &counted<Slot, R, A...>; }});
    }
    Counter<Slot>::real = *Slot;
    *Slot = &counted<Slot, R, A...>;
}

// Wraps every entry point the module imports. A slot libepoxy has not
// resolved yet holds its resolver, which rewrites the slot when first
// called: installing again after the warm-up frames wraps what they resolved.
void installCounters()
{
#define COUNTED(name) install<&epoxy_##name>(#name, epoxy_##name);
#include "ModuleGLFunctions.inc"
#undef COUNTED
}

void resetCounts()
{
    for (auto& w : wrapped())
        w.calls = 0;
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

    installCounters();
    FFInstanceID instance = module.instantiate(frameWidth, frameHeight);
    for (int frame = 0; frame < 10; ++frame)
        module.processFrame(instance, input.record(), host.framebuffer());
    module.setParameter(instance, updateParam, capture ? 1.0f : 0.0f);
    module.processFrame(instance, input.record(), host.framebuffer());
    installCounters();
    resetCounts();

    std::int64_t frames = 0;
    for (auto _ : state)
    {
        module.processFrame(instance, input.record(), host.framebuffer());
        ++frames;
    }

    std::uint64_t all = 0, uniforms = 0, queries = 0, draws = 0;
    std::string lost;
    for (const auto& w : wrapped())
    {
        all += w.calls;
        if (startsWith(w.name, "glUniform"))
            uniforms += w.calls;
        if (startsWith(w.name, "glGet") || startsWith(w.name, "glIs"))
            queries += w.calls;
        if (startsWith(w.name, "glDraw"))
            draws += w.calls;
        if (!w.installed())
            lost += std::string(" ") + w.name;
    }
    glFinish();
    module.deinstantiate(instance);
    module.deinitialise();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host.release();
    input.release();

    if (!lost.empty())
    {
        state.SkipWithError(("entry points resolved during the measured frames, not counted:" + lost).c_str());
        return;
    }
    const double n = static_cast<double>(frames);
    state.counters["glCalls"] = static_cast<double>(all) / n;
    state.counters["uniformWrites"] = static_cast<double>(uniforms) / n;
    state.counters["queries"] = static_cast<double>(queries) / n;
    state.counters["draws"] = static_cast<double>(draws) / n;
}
} // namespace

BENCHMARK(BM_FrameGLCalls)->ArgNames({"capture"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
