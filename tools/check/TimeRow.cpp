/*
 * Gives a fresh instance each kind of host time from hostTimes for 30 frames, then checks that a
 * frame at 2.0 s still draws. run takes the kinds within the contract, skips sent kinds when the
 * module does not read time, and stops at the first refused instance. Kinds beyond the contract
 * run one per isolated case through runCase, each after a plain run on hostTimes' first kind so
 * that a black picture afterwards can be judged. Findings on times beyond the contract are
 * warnings, all others failures.
 */
#include "TimeRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "HostTimes.h"
#include "RowJournal.h"

#include <cmath>

namespace
{
constexpr int frames = 30;
} // namespace

namespace
{
// Times a host that keeps FFGL's rules never sends.
bool beyondContract(const HostTime& time)
{
    // Only frame 0's time is tested: a kind is beyond the contract when it is sent and its first
    // time is NaN or infinite.
    return time.sent && !std::isfinite(time.at(0));
}

// One kind of host time with a fresh instance; false when no instance was
// made. plainBlack: whether the instance draws black with no time sent
// (set when time is the one never sent).
bool tryTime(CheckedModule& checked, FrameStage& stage, const HostTime& time, bool& plainBlack, RowJournal& journal)
{
    const LoadedModule& module = checked.module();
    const std::string with = std::string("the host's time ") + time.name;
    const auto finding = [&](const std::string& text)
    {
        if (beyondContract(time))
            journal.warn(text + " (beyond the FFGL contract: a host that keeps its rules sends a finite time)");
        else
            journal.fail(text);
    };
    journal.step("code 18 for " + with);
    const FFInstanceID instance = checked.instantiate(stage.width(), stage.height());
    if (instance == nullptr)
    {
        journal.fail("code 18 refused an instance of 64 x 48");
        return false;
    }
    int failed = 0, untouched = 0;
    for (int f = 0; f < frames; ++f)
    {
        journal.step("frame " + std::to_string(f + 1) + " with " + with);
        // An unsent kind sets no time at all for its frames.
        if (time.sent)
            module.setTime(instance, time.at(f));
        stage.clear();
        failed += stage.frame(instance) != FF_SUCCESS ? 1 : 0;
        // Failures and untouched frames are counted, not stopped at, so all 30 frames run.
        untouched += FrameStage::untouched(stage.output()) ? 1 : 0;
    }
    if (failed > 0)
        finding("code 17 failed in " + std::to_string(failed) + " of " + std::to_string(frames) + " frames with " +
                with);
    if (untouched > 0)
        finding("code 17 left the host's framebuffer untouched in " + std::to_string(untouched) + " of " +
                std::to_string(frames) + " frames with " + with);
    for (const auto& error : stage.takeErrors())
        finding("code 17 with " + with + " raised " + error);
    // A normal time again: the instance must draw.
    journal.step("a frame at 2.0 s after " + with);
    // Sent only to a module that reads time; otherwise this frame runs with no time set here.
    if (checked.readsTime())
        module.setTime(instance, 2.0);
    stage.clear();
    if (stage.frame(instance) != FF_SUCCESS)
        finding("code 17 failed at 2.0 s after " + with);
    const std::vector<unsigned char> picture = stage.output();
    const bool black = FrameStage::black(picture);
    // An unsent kind records whether the plain picture is black; a later black picture warns only
    // when the plain one was not black.
    if (!time.sent)
        plainBlack = black;
    else if (black && !plainBlack)
        journal.warn("after " + with + " the instance draws only black");
    for (const auto& error : stage.takeErrors())
        finding("code 17 at 2.0 s after " + with + " raised " + error);
    stage.prepare();
    module.deinstantiate(instance);
    return true;
}

constexpr int width = 64, height = 48;
} // namespace

// Case k is the k-th beyond-contract kind in hostTimes order; runCase counts the same way to find
// it.
std::vector<CheckRow::IsolatedCase> TimeRow::isolatedCases(int) const
{
    std::vector<IsolatedCase> cases;
    for (const auto& time : hostTimes())
        if (beyondContract(time))
            cases.push_back({std::string("the host's time ") + time.name, true});
    return cases;
}

void TimeRow::runCase(std::size_t index, CheckedModule& checked, RowJournal& journal) const
{
    // A module that does not read time is sent none, so each case then does nothing.
    if (!checked.readsTime())
        return;
    std::size_t k = 0;
    for (const auto& time : hostTimes())
        if (beyondContract(time) && k++ == index)
        {
            FrameStage stage(checked, width, height);
            // The plain picture first, so that black afterwards is news.
            bool plainBlack = false;
            if (tryTime(checked, stage, hostTimes().front(), plainBlack, journal))
                tryTime(checked, stage, time, plainBlack, journal);
        }
}

std::string TimeRow::what() const
{
    return "the host's time never sent, in milliseconds, running backwards, and (warnings) NaN and infinite: no "
           "crash, no GL error, every frame drawn, and a normal time afterwards draws";
}

void TimeRow::run(CheckedModule& checked, RowJournal& journal) const
{
    FrameStage stage(checked, width, height);
    const bool readsTime = checked.readsTime();
    bool plainBlack = false;
    int tried = 0;
    for (const auto& time : hostTimes())
    {
        if ((time.sent && !readsTime) || beyondContract(time))
            continue;
        ++tried;
        // A refused instance ends the row with no summary.
        if (!tryTime(checked, stage, time, plainBlack, journal))
            return;
    }
    if (!readsTime)
        journal.note("the module does not read the host's time (capability 5), so none was sent");
    journal.summary(std::to_string(tried) + (tried == 1 ? " kind" : " kinds") + " of host time over " +
                    std::to_string(frames) + " frames each: no crash, no GL error, every frame drawn" +
                    (readsTime ? "; NaN and infinite times each a case of its own" : ""));
}
