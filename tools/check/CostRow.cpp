/*
 * Measures, for the record only, what a frame of the module costs at 1280 x 720. After untimed
 * warm-up frames, forty frames of code 17 are timed between two glFinish calls and reported as a
 * median and a 95th percentile. Then, on non-Windows builds only, thirty more frames run under a
 * GLWaitCounter to count the GL calls that wait for the GPU. A FrameStage supplies the inputs, the
 * host framebuffer and the host state restored before each frame; the one instance is made at the
 * start and released at the end.
 */
#include "CostRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "RowJournal.h"

#if !defined(_WIN32)
#include "GLWaitCounter.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
constexpr int width = 1280, height = 720;
// Frames run through stage.frame before timing and never measured, so the timed frames follow the
// module's first ones.
constexpr int warmUp = 5;
constexpr int timed = 40;
constexpr int counted = 30;

// Formats with two decimals and a unit, e.g. 3.456 gives "3.46 ms"; snprintf truncates rather than
// writing past the 32 bytes.
std::string milliseconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", value);
    return text;
}

#if !defined(_WIN32)
// Average per frame with two decimals: 45 calls over 30 frames give "1.50".
std::string perFrame(int count, int frames)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(count) / frames);
    return text;
}
#endif
} // namespace

std::string CostRow::what() const
{
    return "for the record: the time of code 17 at 1280 x 720 with its GPU work finished (the host's time sent "
           "before each frame), and on Linux the GL calls per frame that wait for the GPU";
}

void CostRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    FrameStage stage(checked, width, height);
    journal.step("code 18 at 1280 x 720");
    const FFInstanceID instance = checked.instantiate(width, height);
    if (instance == nullptr)
    {
        journal.note("code 18 refused an instance of 1280 x 720: nothing measured");
        return;
    }
    // A host sends its time before each frame to a module that reads it, so
    // that one that animates with time is measured at work.
    int sent = 0;
    // The time starts at 1.0 and grows by a sixtieth per call across warm-up, timed and counted
    // frames alike, e.g. the sixth call sends 1.0 + 5/60, about 1.083; sent grows only when the
    // module reads time.
    const auto nextTime = [&]
    {
        if (checked.readsTime())
            module.setTime(instance, 1.0 + sent++ / 60.0);
    };
    for (int f = 0; f < warmUp; ++f)
    {
        nextTime();
        stage.frame(instance);
    }
    std::vector<double> times;
    for (int f = 0; f < timed; ++f)
    {
        journal.step("timing frame " + std::to_string(f + 1));
        nextTime();
        // prepare restores default state and binds the host framebuffer before the clock starts,
        // because frameAsIs does not prepare, so the host's setup stays outside the timed span.
        stage.prepare();
        // Only the module's own work counts: the host's is finished first.
        glFinish();
        const auto begin = std::chrono::steady_clock::now();
        stage.frameAsIs(instance);
        // This second glFinish puts the GPU work the module queued inside the span, not only the
        // CPU time of submitting it.
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    // With 40 sorted times the median is times[20], the upper of the two middle ones, and the 95th
    // percentile index is min(39, 38) = 38.
    const double median = times[times.size() / 2];
    const double high = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    journal.record("time per frame", "median " + milliseconds(median) + ", 95th percentile " + milliseconds(high) +
                                         " (code 17 at 1280 x 720, GPU work finished)");

#if defined(_WIN32)
    journal.record("GPU-waiting calls per frame", "not counted on Windows");
#else
    // The counter swaps this process's libepoxy entry points: the module's
    // calls are counted when it calls GL through the same libepoxy.
    if (module.symbol("epoxy_glFinish") != reinterpret_cast<void*>(&epoxy_glFinish))
    {
        journal.record("GPU-waiting calls per frame", "not counted (the module does not call GL through libepoxy)");
    }
    else
    {
        stage.prepare();
        // Calls are counted only while counter lives, so its counts are read before the block
        // ends.
        GLWaitCounter counter;
        for (int f = 0; f < counted; ++f)
        {
            journal.step("counting GPU waits, frame " + std::to_string(f + 1));
            nextTime();
            stage.prepare();
            stage.frameAsIs(instance);
        }
        const GLWaitCounter::Counts counts = counter.counts();
        journal.record("GPU-waiting calls per frame",
                       perFrame(counts.total(), counted) + " (pixel reads into memory " +
                           perFrame(counts.clientReads, counted) + ", glFinish " + perFrame(counts.finishes, counted) +
                           ", timed fence waits " + perFrame(counts.timedWaits, counted) +
                           ", maps of unfinished pack buffers " + perFrame(counts.earlyMaps, counted) + ")");
    }
#endif
    // Errors from the measured frames are taken and discarded, since this row reports none; state
    // is restored before code 18's instance is released.
    stage.takeErrors();
    stage.prepare();
    module.deinstantiate(instance);
}
