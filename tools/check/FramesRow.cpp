/*
 * Runs the frames row by drawing one instance of the module into a FrameStage and passing each
 * call, from code 18 to code 19, through FrameStage::judged, which reads the whole GL state before
 * and after the call and writes every finding to the journal. Between the judged frames, each
 * picture read back from the host's framebuffer is tested for being untouched or black. A census
 * of GL objects is taken around further frames, and a second instance then draws into a viewport
 * away from the origin. The isolated case instead draws three instances under glibc's allocation
 * pattern and compares their pictures.
 */
#include "FramesRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "FreshMemory.h"
#include "GLObjectCensus.h"
#include "ParameterValue.h"
#include "RowJournal.h"

#include <algorithm>
#include <map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// Frames judged one by one. Each is also read back, and a picture still all in the host's colour
// counts as untouched.
constexpr int frames = 6;
// Frames after the first ones, over which no GL object may grow.
constexpr int growthFrames = 8;
// Far above the names a row of the check makes for itself.
constexpr GLuint nameBound = 8192;

} // namespace

// One case whatever the number of inputs, so runCase never looks at its index.
std::vector<CheckRow::IsolatedCase> FramesRow::isolatedCases(int) const
{
    return {{"frames with the module's fresh memory filled with zeros, then with a pattern", false}};
}

void FramesRow::runCase(std::size_t, CheckedModule& checked, RowJournal& journal) const
{
#if defined(__GLIBC__)
    // Without the pattern, every fill below would leave fresh memory as the allocator had it and
    // the pictures could not be told apart, so the case only notes this and stops.
    if (!FreshMemory::takesThePattern())
    {
        journal.note("fresh memory could not be filled: the allocator in this process hands blocks out without "
                     "mallopt M_PERTURB's pattern (a sanitizer's or a preloaded one, or the C library's thread "
                     "caches left on); not tried here");
        return;
    }
    const LoadedModule& module = checked.module();
    constexpr int width = 96, height = 72;
    FrameStage stage(checked, width, height);
    // glibc fills each allocation with the complement of the perturb byte:
    // 0xFF gives zeros, 0x5A gives 0xA5.
    const struct
    {
        int perturb;
        const char* filled;
    } fills[] = {{0xFF, "zeros"}, {0xFF, "zeros"}, {0x5A, "the byte 0xA5"}};
    // One picture per fill, in order. Entries 0 and 1 are both drawn with zeros, so comparing them
    // shows whether the module draws the same picture twice under one fill before a difference
    // from entry 2 is put down to the fill.
    std::vector<std::vector<unsigned char>> pictures;
    for (const auto& fill : fills)
    {
        journal.step(std::string("frames with fresh memory filled with ") + fill.filled);
        // Set just before code 18 so that the instance's own allocations take the fill, and turned
        // off again once the instance is gone.
        mallopt(M_PERTURB, fill.perturb);
        const FFInstanceID instance = checked.instantiate(width, height);
        std::vector<unsigned char> picture;
        // A refused instance leaves its picture empty, and an empty picture counts as not drawn
        // below.
        if (instance != nullptr)
        {
            // Each frame starts from the host's colour, and only the third frame's picture is
            // kept.
            for (int f = 0; f < 3; ++f)
            {
                stage.clear();
                stage.frame(instance);
            }
            picture = stage.output();
            // Deinstantiation goes out from a plain host's state, as in the main run.
            stage.prepare();
            module.deinstantiate(instance);
        }
        mallopt(M_PERTURB, 0);
        // The errors of these frames are not judged here. Taking them keeps them out of the next
        // read of the stage's errors.
        stage.takeErrors();
        pictures.push_back(std::move(picture));
    }
    // Zero tolerance: one pixel that differs between the two zero runs makes the picture
    // unrepeatable, and the 0xA5 comparison is then skipped.
    const bool repeats = FrameStage::differing(pictures[0], pictures[1]) == 0;
    const bool zeroDrawn = !pictures[0].empty() && !FrameStage::untouched(pictures[0]);
    const bool patternDrawn = !pictures[2].empty() && !FrameStage::untouched(pictures[2]);
    const std::string cause = ": the module reads memory it never initialised (a member without a value, "
                              "a buffer read before it is written)";
    // The first failure is one fill drawing while the other leaves the framebuffer untouched. For
    // example, with zeros untouched and 0xA5 drawn, the text reads "filled with zeros ...
    // untouched; filled with the byte 0xA5, it draws". The second failure counts differing pixels
    // out of 96 x 72 = 6912.
    if (zeroDrawn != patternDrawn)
        journal.fail(std::string("with the fresh memory it allocates filled with ") +
                     (zeroDrawn ? "the byte 0xA5" : "zeros") +
                     ", code 17 left the host's framebuffer untouched; "
                     "filled with " +
                     (zeroDrawn ? "zeros" : "the byte 0xA5") + ", it draws" + cause);
    else if (repeats && zeroDrawn && FrameStage::differing(pictures[0], pictures[2]) > 0)
        journal.fail("the picture drawn with the fresh memory it allocates filled with the byte 0xA5 differs from "
                     "the one with zeros in " +
                     std::to_string(FrameStage::differing(pictures[0], pictures[2])) + " of " +
                     std::to_string(width * height) + " pixels" + cause);
#else
    (void)checked;
    journal.note("fresh memory is filled only with the GNU C library (mallopt M_PERTURB); not tried here");
#endif
}

std::string FramesRow::what() const
{
    return "instantiation, frames, parameters, time, resize and release each hand back FFGL's default state and "
           "every other state as the host left it, raise no GL error, and draw into the host's framebuffer and "
           "viewport";
}

void FramesRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    constexpr int width = 128, height = 96;
    // If the stage is not ready, the row ends with a single failure, because nothing could be read
    // back.
    FrameStage stage(checked, width, height);
    if (!stage.ready())
    {
        journal.fail("the host's framebuffer could not be made");
        return;
    }
    journal.step("code 18 (instantiate GL)");
    // The before-state of code 18 is the plain host's. Code 18 is passed as drawing, so it must
    // hand back FFGL's default state.
    stage.prepare();
    const FFInstanceID instance =
        stage.judged(journal, "code 18 (instantiate GL)", true, [&] { return checked.instantiate(width, height); });
    if (instance == nullptr)
    {
        journal.fail("code 18 refused an instance of 128 x 96");
        return;
    }
    // This count is used only in the summary.
    const std::size_t items = WholeState::read(stage.hostObjects()).items().size();
    // With no inputs there is nothing to pass through, so a black picture is worded as drawing
    // only black.
    const bool inputsBlack = checked.inputs() == 0;
    int untouched = 0;
    for (int f = 0; f < frames; ++f)
    {
        const std::string call = "code 17 (frame " + std::to_string(f + 1) + ")";
        journal.step(call);
        stage.clear();
        // frameAsIs rather than frame, because frame would prepare the state inside the judged
        // call, after the before-state was read.
        const FFUInt32 answer = stage.judged(journal, "code 17", true, [&] { return stage.frameAsIs(instance); });
        if (answer != FF_SUCCESS)
            journal.fail("code 17 answered failure");
        const std::vector<unsigned char> picture = stage.output();
        // An untouched picture is counted here and failed once after all frames. The black test
        // applies only to pictures that changed.
        if (FrameStage::untouched(picture))
            ++untouched;
        else if (FrameStage::black(picture))
            journal.warn(inputsBlack ? "code 17 drew only black" : "code 17 drew black over inputs that are not black");
    }
    if (untouched > 0)
        journal.fail("code 17 left the host's framebuffer untouched (every pixel still the host's colour) in " +
                     std::to_string(untouched) + " of " + std::to_string(frames) + " frames");

    // Frame after frame, nothing may pile up.
    glFinish();
    const auto before = GLObjectCensus::byKind(nameBound);
    for (int f = 0; f < growthFrames; ++f)
    {
        journal.step("code 17 (frame " + std::to_string(frames + f + 1) + "), counting GL objects");
        // These frames are prepared and take the stage's inputs, but they are not judged. Their
        // errors are taken and dropped below, because only growth counts here.
        stage.frame(instance);
    }
    stage.takeErrors();
    glFinish();
    // Lists only the kinds whose count rose. For example, textures going from 12 to 20 gives "8
    // textures".
    const std::string grown = GLObjectCensus::growth(before, GLObjectCensus::byKind(nameBound));
    if (!grown.empty())
        journal.fail("GL objects grew by " + grown + " over " + std::to_string(growthFrames) +
                     " frames of one instance: each frame leaves some behind");

    journal.step("code 8 (set parameter), each parameter to the value it holds");
    stage.prepare();
    // Each parameter that carries a number, buffers aside, is set to what getParameter answers, so
    // only the call's effect on state is judged. The lambda returns 0 because judged answers what
    // the call returns.
    stage.judged(journal, "code 8 (set parameter)", false,
                 [&]
                 {
                     for (const auto& p : checked.parameters())
                         if (ParameterValue::carriesNumber(p) && p.type != FF_TYPE_BUFFER)
                             module.setParameter(instance, p.index, module.getParameter(instance, p.index));
                     return 0;
                 });
    if (checked.readsTime())
    {
        journal.step("code 20 (set time)");
        stage.prepare();
        stage.judged(journal, "code 20 (set time)", false, [&] { return module.setTime(instance, 2.5); });
    }
    journal.step("code 23 (resize) to the same size");
    stage.prepare();
    // The same size code 18 was given.
    stage.judged(journal, "code 23 (resize)", false, [&] { return module.resize(instance, width, height); });
    journal.step("code 19 (deinstantiate GL)");
    stage.prepare();
    stage.judged(journal, "code 19 (deinstantiate GL)", false, [&] { return module.deinstantiate(instance); });

    // A layer drawn into part of a larger target, away from its origin: the
    // viewport is the layer's, and the host's again afterwards.
    constexpr int layerX = 16, layerY = 16, layerWidth = 96, layerHeight = 72;
    const std::string layerText = "the host's viewport of 96 x 72 at 16, 16 in 128 x 96";
    journal.step("a frame into " + layerText);
    // Set before prepare, which puts the viewport at the one set. The layer instance is made at
    // the viewport's size.
    stage.setViewport(layerX, layerY, layerWidth, layerHeight);
    stage.prepare();
    const FFInstanceID layer = checked.instantiate(layerWidth, layerHeight);
    if (layer != nullptr)
    {
        stage.clear();
        stage.judged(journal, "code 17 into " + layerText, true, [&] { return stage.frameAsIs(layer); });
        const std::vector<unsigned char> picture = stage.output();
        // Pixels outside x 16..111 and y 16..87 of the 128-wide picture, 12288 - 6912 = 5376 in
        // all, must stay the host's colour.
        const std::size_t outside = FrameStage::changedOutside(picture, width, layerX, layerY, layerWidth, layerHeight);
        if (outside > 0)
            journal.fail("code 17 drew " + std::to_string(outside) + " pixels outside " + layerText +
                         " (a host drawing a layer into part of a larger target loses them)");
        stage.prepare();
        module.deinstantiate(layer);
    }
    // The viewport goes back to the whole framebuffer.
    stage.setViewport(0, 0, width, height);
    journal.summary("instantiation, " + std::to_string(frames) + " frames, parameters, " +
                    (checked.readsTime() ? "time, " : "") +
                    "resize and release handed back FFGL's default state and the "
                    "host's own (" +
                    std::to_string(items) +
                    " items read before and after each call), raised no GL error, drew into the host's "
                    "framebuffer and viewport (at 16, 16 too), and grew no GL object over " +
                    std::to_string(growthFrames) + " frames");
}
