#include "HostileRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "HostObjects.h"
#include "HostileState.h"
#include "RowJournal.h"

#include <map>
#include <set>

namespace
{
constexpr int width = 96, height = 64;
constexpr int frames = 3;

// One run of an instance under a host state: what it drew and what each
// call handed back or raised.
struct Run
{
    bool made = false;
    std::vector<unsigned char> picture;
    // The call's name with each finding: what a plain host sees too is
    // known by its call and item, whatever the values.
    std::vector<std::pair<std::string, WholeState::Finding>> findings;
    std::string buffers; // why the host's pixel buffers changed, "" when they did not
};

Run run(CheckedModule& checked, FrameStage& stage, HostObjects& objects, const HostileState* state, RowJournal& journal)
{
    const LoadedModule& module = checked.module();
    const std::string under = state != nullptr ? std::string(" under ") + state->what : "";
    WholeState::HostObjects watched = stage.hostObjects();
    for (const GLuint texture : objects.textures)
        watched.textures.push_back(texture);
    const auto leave = [&]
    {
        stage.prepare();
        if (state != nullptr)
            state->leave(objects);
    };
    Run result;
    stage.clear();
    journal.step("code 18" + under);
    leave();
    const auto judge = [&](const std::string& call, bool draws, auto call_)
    {
        std::vector<WholeState::Finding> found;
        const auto answer = stage.judged(found, call, draws, watched, call_);
        for (auto& finding : found)
            result.findings.emplace_back(call, std::move(finding));
        return answer;
    };
    const FFInstanceID instance = judge("code 18", true, [&] { return checked.instantiate(width, height); });
    if (instance == nullptr)
    {
        result.findings.push_back({"code 18", {"refused", "code 18 refused an instance"}});
        stage.prepare();
        return result;
    }
    result.made = true;
    for (int f = 0; f < frames; ++f)
    {
        journal.step("code 17 (frame " + std::to_string(f + 1) + ")" + under);
        leave();
        if (judge("code 17", true, [&] { return stage.frameAsIs(instance); }) != FF_SUCCESS)
            result.findings.push_back({"code 17", {"answer", "code 17 answered failure"}});
    }
    result.picture = stage.output();
    journal.step("code 23" + under);
    leave();
    judge("code 23", false, [&] { return module.resize(instance, width, height); });
    journal.step("code 19" + under);
    leave();
    judge("code 19", false, [&] { return module.deinstantiate(instance); });
    stage.prepare();
    objects.pixelBuffersIntact(result.buffers);
    return result;
}
} // namespace

std::string HostileRow::what() const
{
    return "under each hostile host state (pixel store, pixel buffers, the default state broken, switches that "
           "change a draw), beyond the FFGL contract so warnings: no GL error, the host's values and pixel buffers "
           "handed back, and the picture of the default state";
}

namespace
{
// What a plain host sees, run under the default state twice (whether the
// pictures repeat) once per process: the cases that share the process
// compare with it.
struct Baseline
{
    bool made = false;
    bool repeats = false;
    std::vector<unsigned char> picture;
    std::set<std::pair<std::string, std::string>> findings;
};

const Baseline& baseline(CheckedModule& checked, FrameStage& stage, HostObjects& objects, RowJournal& journal)
{
    // One per module and values in a process: the cases that share it
    // (or the tests that run rows in their own process) make it once.
    static std::map<std::string, Baseline> made;
    std::string key = checked.path();
    for (const auto& [index, value] : checked.settings())
        key += "\n" + std::to_string(index) + "=" + std::to_string(value);
    const auto found = made.find(key);
    if (found != made.end())
        return found->second;
    const Run plain = ::run(checked, stage, objects, nullptr, journal);
    const Run again = ::run(checked, stage, objects, nullptr, journal);
    Baseline b;
    b.made = plain.made;
    b.repeats = FrameStage::differing(plain.picture, again.picture) == 0;
    b.picture = plain.picture;
    for (const auto& [call, finding] : plain.findings)
        b.findings.emplace(call, finding.item);
    return made.emplace(key, std::move(b)).first->second;
}

// Runs what with the host's framebuffer and the objects a hostile host
// leaves bound, and the default state's baseline; where they cannot be
// made, the failure is written down instead.
template <typename What> void withTheHost(CheckedModule& checked, RowJournal& journal, What what)
{
    FrameStage stage(checked, width, height);
    HostObjects objects;
    std::string why;
    if (!stage.ready() || !objects.create(why))
    {
        journal.fail("the host's framebuffer and objects could not be made: " + why);
        return;
    }
    stage.takeErrors();
    what(stage, objects, baseline(checked, stage, objects, journal));
}

std::string hostText(const HostileState& state)
{
    return "the host left " + std::string(state.what);
}
} // namespace

void HostileRow::run(CheckedModule& checked, RowJournal& journal) const
{
    withTheHost(checked, journal,
                [&](FrameStage&, HostObjects&, const Baseline& plain)
                {
                    if (!plain.made)
                        journal.fail("code 18 refused an instance under the default state");
                    else if (!plain.repeats)
                        journal.note("the pictures were not compared: two runs under the default state draw "
                                     "differently (--set values that make frames repeat let them be)");
                    journal.summary(
                        std::to_string(hostileStates().size()) +
                        " hostile host states: no crash, no GL error, the host's values and pixel "
                        "buffers handed back" +
                        (plain.made && plain.repeats ? ", the default state's picture under each" : std::string()));
                });
}

std::vector<CheckRow::IsolatedCase> HostileRow::isolatedCases(int) const
{
    std::vector<IsolatedCase> cases;
    for (const auto& state : hostileStates())
        cases.push_back({hostText(state), true});
    return cases;
}

void HostileRow::runCase(std::size_t index, CheckedModule& checked, RowJournal& journal) const
{
    const HostileState& state = hostileStates().at(index);
    withTheHost(checked, journal,
                [&](FrameStage& stage, HostObjects& objects, const Baseline& plain)
                {
                    if (!plain.made)
                        return;
                    const Run hostile = ::run(checked, stage, objects, &state, journal);
                    // FFGL promises a plug-in the default state; a host that
                    // breaks the promise is beyond the contract, so what
                    // follows is a warning, worded as what the host did and
                    // what the plug-in then did.
                    const std::string host = hostText(state) + " (beyond the FFGL contract)";
                    for (const auto& [call, finding] : hostile.findings)
                        if (plain.findings.count({call, finding.item}) == 0)
                            journal.warn(host + ", and then " + finding.text);
                    if (!hostile.buffers.empty())
                        journal.warn(host + ", and then " + hostile.buffers);
                    if (plain.repeats && hostile.made)
                    {
                        const std::size_t differing = FrameStage::differing(hostile.picture, plain.picture);
                        if (differing > 0)
                            journal.warn(host + ", and the picture then differed from the default state's in " +
                                         std::to_string(differing) + " of " + std::to_string(width * height) +
                                         " pixels");
                    }
                });
}
