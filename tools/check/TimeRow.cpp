#include "TimeRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "HostTimes.h"
#include "RowJournal.h"

namespace
{
constexpr int frames = 30;
} // namespace

std::string TimeRow::what() const
{
    return "the host's time never sent, in milliseconds, running backwards, NaN and infinite: no crash, no GL "
           "error, every frame drawn, and a normal time afterwards draws";
}

void TimeRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    constexpr int width = 64, height = 48;
    FrameStage stage(checked, width, height);
    const bool readsTime = checked.readsTime();
    bool plainBlack = false;
    int tried = 0;
    for (const auto& time : hostTimes())
    {
        if (time.sent && !readsTime)
            continue;
        ++tried;
        const std::string with = std::string("the host's time ") + time.name;
        journal.step("code 18 for " + with);
        const FFInstanceID instance = checked.instantiate(width, height);
        if (instance == nullptr)
        {
            journal.fail("code 18 refused an instance of 64 x 48");
            return;
        }
        int failed = 0, untouched = 0;
        for (int f = 0; f < frames; ++f)
        {
            journal.step("frame " + std::to_string(f + 1) + " with " + with);
            if (time.sent)
                module.setTime(instance, time.at(f));
            stage.clear();
            failed += stage.frame(instance) != FF_SUCCESS ? 1 : 0;
            untouched += FrameStage::untouched(stage.output()) ? 1 : 0;
        }
        if (failed > 0)
            journal.fail("code 17 failed in " + std::to_string(failed) + " of " + std::to_string(frames) +
                         " frames with " + with);
        if (untouched > 0)
            journal.fail("code 17 left the host's framebuffer untouched in " + std::to_string(untouched) + " of " +
                         std::to_string(frames) + " frames with " + with);
        for (const auto& error : stage.takeErrors())
            journal.fail("code 17 with " + with + " raised " + error);
        // A normal time again: the instance must draw.
        journal.step("a frame at 2.0 s after " + with);
        if (readsTime)
            module.setTime(instance, 2.0);
        stage.clear();
        if (stage.frame(instance) != FF_SUCCESS)
            journal.fail("code 17 failed at 2.0 s after " + with);
        const std::vector<unsigned char> picture = stage.output();
        const bool black = FrameStage::black(picture);
        if (!time.sent)
            plainBlack = black;
        else if (black && !plainBlack)
            journal.warn("after " + with + " the instance draws only black");
        for (const auto& error : stage.takeErrors())
            journal.fail("code 17 at 2.0 s after " + with + " raised " + error);
        stage.prepare();
        module.deinstantiate(instance);
    }
    if (!readsTime)
        journal.note("the module does not read the host's time (capability 5), so none was sent");
    journal.summary(std::to_string(tried) + (tried == 1 ? " kind" : " kinds") + " of host time over " +
                    std::to_string(frames) + " frames each: no crash, no GL error, every frame drawn");
}
