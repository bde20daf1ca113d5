/*
 * Drives one instance through resizes the way a host does: three rounds over a fixed table of
 * sizes, each a resize and a frame into a new host framebuffer of that size, then a resize with an
 * offset viewport, then a return to 96 x 72. A FrameStage of 96 x 72 supplies the inputs, the
 * state checks and the gathered GL errors. GL objects are counted after the first round and again
 * at the end.
 */
#include "ResizeRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "GLObjectCensus.h"
#include "RowJournal.h"

#include <map>

namespace
{
constexpr int rounds = 3;
// Far above the names a row of the check makes for itself.
constexpr GLuint nameBound = 8192;

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}
} // namespace

// Built on the first call and kept; one round visits six sizes, from 1 x 1 and a 4K frame to thin
// shapes such as 2 x 333 and 640 x 1.
const std::vector<std::pair<int, int>>& ResizeRow::sizes()
{
    static const std::vector<std::pair<int, int>> table = {{1, 1},       {3840, 2160}, {7, 5},
                                                           {1920, 1080}, {2, 333},     {640, 1}};
    return table;
}

std::string ResizeRow::what() const
{
    return "a resize every frame from 1 x 1 to 3840 x 2160, in rounds, and to a viewport away from the "
           "framebuffer's origin: no GL error, every frame drawn within the viewport, no growth of GL objects";
}

void ResizeRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    constexpr int width = 96, height = 72;
    FrameStage stage(checked, width, height);
    journal.step("code 18");
    const FFInstanceID instance = checked.instantiate(width, height);
    if (instance == nullptr)
    {
        journal.fail("code 18 refused an instance of 96 x 72");
        return;
    }
    std::map<std::string, int> afterFirst;
    for (int round = 0; round < rounds; ++round)
    {
        for (const auto& side : sizes())
        {
            // Named copies: a lambda may not capture a structured binding in
            // C++17.
            const auto w = side.first;
            const auto h = side.second;
            const std::string size = sizeText(w, h);
            journal.step("code 23 to " + size + " and a frame, round " + std::to_string(round + 1));
            HostFramebuffer target;
            // A framebuffer that cannot be made fails that size only; the round goes on and the
            // census still runs.
            if (!target.create(w, h, true))
            {
                journal.fail("the host's framebuffer of " + size + " could not be made");
                continue;
            }
            stage.prepare();
            if (checked.errors().during(
                    [&] { return module.resize(instance, static_cast<FFUInt32>(w), static_cast<FFUInt32>(h)); }) !=
                FF_SUCCESS)
                journal.fail("code 23 failed for " + size);
            target.bind();
            if (checked.errors().during(
                    [&] { return module.processFrame(instance, stage.inputs(), target.framebuffer()); }) != FF_SUCCESS)
                journal.fail("code 17 failed at " + size);
            // Errors the stage gathered during this size's calls become the row's own failures.
            for (const auto& error : stage.takeErrors())
                journal.fail("code 23 and a frame at " + size + " raised " + error);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            target.release();
        }
        glFinish();
        // Objects the module makes once during its first resizes are in this baseline, so only
        // what rounds 2 and 3 add counts.
        if (round == 0)
            afterFirst = GLObjectCensus::byKind(nameBound);
    }
    const auto afterAll = GLObjectCensus::byKind(nameBound);
    std::string grown;
    // A kind missing after the first round reads 0 through operator[], so all of it counts; a kind
    // at 4 after round one and 6 at the end adds "2 " and the kind.
    for (const auto& [kind, count] : afterAll)
        if (count > afterFirst[kind])
            grown += (grown.empty() ? "" : ", ") + std::to_string(count - afterFirst[kind]) + " " + kind;
    if (!grown.empty())
        journal.fail("GL objects grew by " + grown + " over " + std::to_string(rounds - 1) + " more rounds of resizes");

    // A size and a viewport away from the framebuffer's origin at once, as
    // a host that moves a layer within its target sends them.
    {
        const std::string placed = "code 23 to 80 x 60 and a frame into the host's viewport of 80 x 60 at 16, 12";
        journal.step(placed);
        // The viewport's far corner is 16 + 80 = 96 by 12 + 60 = 72, the stage's own size, so the
        // rectangle meets two edges of the output.
        stage.setViewport(16, 12, 80, 60);
        stage.prepare();
        checked.errors().during([&] { return module.resize(instance, 80, 60); });
        stage.clear();
        std::vector<WholeState::Finding> findings;
        stage.judged(findings, placed, true, stage.hostObjects(), [&] { return stage.frameAsIs(instance); });
        // Only findings about GL_VIEWPORT count here; the other findings judged gives for this
        // frame are dropped.
        for (const auto& finding : findings)
            if (finding.item.rfind("GL_VIEWPORT", 0) == 0)
                journal.fail(finding.text);
        stage.setViewport(0, 0, width, height);
        // Counts the pixels changed outside 16, 12, 80, 60 in the 96-wide output.
        const std::size_t outside = FrameStage::changedOutside(stage.output(), width, 16, 12, 80, 60);
        if (outside > 0)
            journal.fail(placed + " drew " + std::to_string(outside) + " pixels outside it");
        stage.takeErrors();
    }

    // Back at the stage's size, it draws.
    journal.step("code 23 back to 96 x 72 and a frame");
    stage.prepare();
    // Its answer is not checked; a failed resize shows as a frame that fails or leaves the output
    // untouched.
    module.resize(instance, width, height);
    stage.clear();
    if (stage.frame(instance) != FF_SUCCESS || FrameStage::untouched(stage.output()))
        journal.fail("after the resizes, a frame at 96 x 72 drew nothing");
    stage.takeErrors();
    stage.prepare();
    module.deinstantiate(instance);
    journal.summary(std::to_string(rounds) + " rounds of " + std::to_string(sizes().size()) +
                    " sizes from 1 x 1 to 3840 x 2160 and a viewport at 16, 12: no GL error, no growth of GL objects, "
                    "nothing drawn outside the viewport");
}
