#include "FramesRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "ParameterValue.h"
#include "RowJournal.h"

namespace
{
constexpr int frames = 6;

// Pixels of a picture outside a width x height area at the lower left that
// are no longer the host's colour.
std::size_t changedOutside(const std::vector<unsigned char>& pixels, int pictureWidth, int width, int height)
{
    std::size_t changed = 0;
    const int pictureHeight = static_cast<int>(pixels.size() / 4 / static_cast<std::size_t>(pictureWidth));
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
        {
            if (x < width && y < height)
                continue;
            const auto* pixel = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pictureWidth) +
                                         static_cast<std::size_t>(x)) *
                                        4];
            changed += std::equal(pixel, pixel + 4, FrameStage::hostColour) ? 0 : 1;
        }
    return changed;
}
} // namespace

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
    FrameStage stage(checked, width, height);
    if (!stage.ready())
    {
        journal.fail("the host's framebuffer could not be made");
        return;
    }
    journal.step("code 18 (instantiate GL)");
    stage.prepare();
    const FFInstanceID instance =
        stage.judged(journal, "code 18 (instantiate GL)", true, [&] { return checked.instantiate(width, height); });
    if (instance == nullptr)
    {
        journal.fail("code 18 refused an instance of 128 x 96");
        return;
    }
    const std::size_t items = WholeState::read(stage.hostObjects()).items().size();
    const bool inputsBlack = checked.inputs() == 0;
    int untouched = 0;
    for (int f = 0; f < frames; ++f)
    {
        const std::string call = "code 17 (frame " + std::to_string(f + 1) + ")";
        journal.step(call);
        stage.clear();
        const FFUInt32 answer = stage.judged(journal, "code 17", true, [&] { return stage.frameAsIs(instance); });
        if (answer != FF_SUCCESS)
            journal.fail("code 17 answered failure");
        const std::vector<unsigned char> picture = stage.output();
        if (FrameStage::untouched(picture))
            ++untouched;
        else if (FrameStage::black(picture))
            journal.warn(inputsBlack ? "code 17 drew only black" : "code 17 drew black over inputs that are not black");
    }
    if (untouched > 0)
        journal.fail("code 17 left the host's framebuffer untouched (every pixel still the host's colour) in " +
                     std::to_string(untouched) + " of " + std::to_string(frames) + " frames");

    journal.step("code 8 (set parameter), each parameter to the value it holds");
    stage.prepare();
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
    stage.judged(journal, "code 23 (resize)", false, [&] { return module.resize(instance, width, height); });
    journal.step("code 19 (deinstantiate GL)");
    stage.prepare();
    stage.judged(journal, "code 19 (deinstantiate GL)", false, [&] { return module.deinstantiate(instance); });

    // A layer drawn into the lower-left part of a larger target: the
    // viewport is the layer's.
    constexpr int layerWidth = 96, layerHeight = 72;
    journal.step("a frame into a viewport of 96 x 72 in a framebuffer of 128 x 96");
    stage.setViewport(0, 0, layerWidth, layerHeight);
    stage.prepare();
    const FFInstanceID layer = checked.instantiate(layerWidth, layerHeight);
    if (layer != nullptr)
    {
        stage.clear();
        stage.frameAsIs(layer);
        stage.takeErrors();
        const std::vector<unsigned char> picture = stage.output();
        const std::size_t outside = changedOutside(picture, width, layerWidth, layerHeight);
        if (outside == static_cast<std::size_t>(width * height - layerWidth * layerHeight))
            journal.warn("code 17 drew over the whole framebuffer, past the host's viewport of 96 x 72 in 128 x 96 "
                         "(a host drawing a layer into part of a larger target loses the rest)");
        else if (outside > 0)
            journal.warn("code 17 drew " + std::to_string(outside) +
                         " pixels outside the host's viewport of 96 x 72 in 128 x 96");
        stage.prepare();
        module.deinstantiate(layer);
    }
    journal.summary("instantiation, " + std::to_string(frames) + " frames, parameters, " +
                    (checked.readsTime() ? "time, " : "") +
                    "resize and release handed back FFGL's default state and the "
                    "host's own (" +
                    std::to_string(items) +
                    " items read before and after each call), raised no GL error and drew "
                    "into the host's framebuffer");
}
