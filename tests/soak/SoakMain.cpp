// skeinfly-soak: drives the module for a long time as a host would and
// checks that nothing grows: resident memory and live GL objects.
//
//   skeinfly-soak [--frames N] [--cycles N] [--instances N] [--plugin PATH]
//   (--help describes them)
//
// Phase 1: one instance, N frames at 640 x 360 with "Auto update" on (a
// capture every frame). Phase 2: N cycles of instantiate-process-release
// with several instances alive at once, rendered interleaved.
#include "CommandLine.h"
#include "DefaultModule.h"
#include "EffectInstance.h"
#include "GLObjectCensus.h"
#include "HeadlessGLContext.h"
#include "HostedModule.h"
#include "TestPicture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Reads the second field of /proc/self/statm, the resident size in pages, and converts it to KiB:
// with 4096-byte pages, 1000 pages give 1000 * 4 = 4000 KiB. An unreadable file leaves resident at
// 0, so the result is 0.
long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

int main(int argc, char** argv)
{
    // Defaults that hold unless the options below override them; the checks bound --frames and
    // --cycles below at zero and --instances to 1 through 1000.
    long frames = 100000, cycles = 500, alive = 16;
    std::string plugin = DefaultModule::path();
    CommandLine line("skeinfly-soak", "Drives the module for a long time as a host would and checks that neither "
                                      "resident memory nor live GL objects grow.");
    CLI::App& app = line.app();
    app.add_option("--frames", frames, "phase 1: frames of one instance with a capture each (default 100000)")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--cycles", cycles, "phase 2: cycles of instantiate, process, release (default 500)")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--instances", alive, "phase 2: instances alive at once (default 16)")
        ->type_name("N")
        ->check(CLI::Range(1L, 1000L));
    line.addPlugin(plugin, plugin);
    std::string error;
    // Only the run outcome goes on; done exits with 0, and invalid exits with 2 after the parser's
    // message.
    switch (line.parse(argc, argv, error))
    {
    case CommandLine::Outcome::run:
        break;
    case CommandLine::Outcome::done:
        return 0;
    case CommandLine::Outcome::invalid:
        std::fprintf(stderr, "skeinfly-soak: %s (see --help)\n", error.c_str());
        return 2;
    }

    // The context must be made before any GL call, the census below included.
    HeadlessGLContext context;
    if (!context.create())
    {
        std::fprintf(stderr, "skeinfly-soak: no OpenGL context: %s\n", context.error().c_str());
        return 1;
    }
    HostedModule module;
    if (!module.open(plugin, error))
    {
        std::fprintf(stderr, "skeinfly-soak: %s\n", error.c_str());
        return 1;
    }

    constexpr int width = 640, height = 360;
    const cv::Size size(width, height);
    // Many shapes, so that every capture has real work to do.
    const TestPicture picture =
        TestPicture(width, height, TestPicture::black)
            .paint([](int x, int y) { return ((x / 24) + (y / 24)) % 2 == 0 && (x % 24) > 4 && (y % 24) > 4; });
    const GLuint namesBefore = 64;
    // Counted once the context and module exist and before any instance; the same argument is
    // passed for the final count so the two compare alike.
    const int liveBefore = GLObjectCensus::total(namesBefore + 4096);
    bool failed = false;

    // Phase 1: a capture every frame.
    long warmRss = 0;
    long frameRss = 0;
    {
        // The block ends this instance before phase 2, so its release is part of what the final
        // census sees.
        EffectInstance effect(module, "skeinfly-soak", "1");
        if (effect.start(size, size, false, error) != EffectInstance::Start::ok)
        {
            std::fprintf(stderr, "skeinfly-soak: %s\n", error.c_str());
            return 1;
        }
        effect.upload(picture.rgba().data());
        // Index 9 is Auto update in the expected parameter table; 1.0 turns the boolean on.
        effect.setParameter(9, 1.0f); // Auto update
        for (long f = 0; f < frames; ++f)
        {
            // Time advances as at 60 frames per second: frame 120 is 2.0 seconds.
            effect.setTime(static_cast<double>(f) / 60.0);
            if (effect.processFrame() != FF_SUCCESS)
            {
                std::fprintf(stderr, "skeinfly-soak: frame %ld failed\n", f);
                failed = true;
                break;
            }
            // The warm-up sample is taken at frame 200, or at the last frame when there are fewer;
            // with zero frames the loop never runs and warmRss stays 0.
            if (f == std::min(frames - 1, 200L))
            {
                // glFinish lets queued GL work complete so the resident size reflects it.
                glFinish();
                warmRss = residentKiB();
            }
        }
        glFinish();
        frameRss = residentKiB();
    }
    std::printf("frames: %ld with a capture each; resident memory %ld KiB after warm-up, %ld KiB at the end\n", frames,
                warmRss, frameRss);
    // Allow for allocator and driver noise, not for growth per frame.
    if (frames > 1000 && frameRss - warmRss > 16 * 1024)
    {
        std::fprintf(stderr, "skeinfly-soak: memory grew by %ld KiB over the frames\n", frameRss - warmRss);
        failed = true;
    }

    // Phase 2: many instances made, rendered interleaved and released. Each
    // keeps its input and framebuffer across the cycles, as a host's layers
    // do when their effect is swapped.
    std::vector<std::unique_ptr<EffectInstance>> layers;
    for (long k = 0; k < alive; ++k)
    {
        layers.push_back(std::make_unique<EffectInstance>(module, "skeinfly-soak", "1"));
        if (layers.back()->start(size, size, false, error) != EffectInstance::Start::ok)
        {
            std::fprintf(stderr, "skeinfly-soak: %s\n", error.c_str());
            return 1;
        }
        layers.back()->upload(picture.rgba().data());
        // Each layer is started once and then deinstantiated, so each cycle below only
        // instantiates and releases the effect while the layer's input and framebuffer persist.
        layers.back()->deinstantiate();
    }
    long cycleRss = 0;
    // The cycle to sample after warm-up: cycle 20, or the last one when there are fewer; with zero
    // cycles it is -1 and never matches, leaving cycleRss at 0.
    const long firstCheck = std::min(cycles - 1, 20L);
    for (long c = 0; c < cycles; ++c)
    {
        for (long k = 0; k < alive; ++k)
        {
            if (!layers[static_cast<std::size_t>(k)]->instantiate(error))
            {
                std::fprintf(stderr, "skeinfly-soak: instantiation %ld of cycle %ld failed\n", k, c);
                failed = true;
                // This break leaves only the inner loop; the remaining layers of this cycle stay
                // uninstantiated and the cycles go on.
                break;
            }
            // Index 5 is Num particles in the expected table; each layer gets a different value,
            // with 16 instances from 1/16 = 0.0625 up to 16/16 = 1.0.
            layers[static_cast<std::size_t>(k)]->setParameter(5, static_cast<float>(k + 1) / static_cast<float>(alive));
        }
        // Three frames, each drawing every layer in turn, so the instances render interleaved.
        for (int f = 0; f < 3; ++f)
            for (const auto& layer : layers)
                if (layer->id() != nullptr && layer->processFrame() != FF_SUCCESS)
                    failed = true;
        for (const auto& layer : layers)
            layer->deinstantiate();
        if (c == firstCheck)
        {
            glFinish();
            cycleRss = residentKiB();
        }
    }
    glFinish();
    // The end sample is taken before the layers are released, so it compares with the warm-up
    // sample in like conditions.
    const long endRss = residentKiB();
    // Instances are destroyed before the module is closed and before the final GL census.
    layers.clear();
    module.close();
    std::printf("cycles: %ld of %ld instances; resident memory %ld KiB after warm-up, %ld KiB at the end\n", cycles,
                alive, cycleRss, endRss);
    // As in phase 1, growth counts only past 40 cycles and beyond 16 MiB.
    if (cycles > 40 && endRss - cycleRss > 16 * 1024)
    {
        std::fprintf(stderr, "skeinfly-soak: memory grew by %ld KiB over the cycles\n", endRss - cycleRss);
        failed = true;
    }

    const int liveAfter = GLObjectCensus::total(namesBefore + 4096);
    std::printf("GL objects alive: %d before, %d after\n", liveBefore, liveAfter);
    if (liveAfter != liveBefore)
    {
        std::fprintf(stderr, "skeinfly-soak: %d GL objects left behind\n", liveAfter - liveBefore);
        failed = true;
    }
    // glGetError reads only one error flag; any error there counts as a failure.
    if (glGetError() != GL_NO_ERROR)
    {
        std::fprintf(stderr, "skeinfly-soak: a GL error was left in the context\n");
        failed = true;
    }
    std::printf("%s\n", failed ? "soak: FAILED" : "soak: passed");
    return failed ? 1 : 0;
}
