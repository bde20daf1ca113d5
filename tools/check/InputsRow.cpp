/*
 * Checks how a plug-in copes with the input textures hosts really send. run drives one FrameStage
 * through three tests, and problems found there are failures: inputs smaller and larger than the
 * 96 x 72 viewport, a picture padded into a white 128 x 128 texture compared with the same picture
 * alone, and a viewport placed away from the framebuffer's origin. isolatedCases lists one case
 * for each broken habit, by name only. runCase rebuilds the same habit list from the stage's real
 * inputs, sends the chosen habit twice and then a good frame, and reports problems only as
 * warnings. Both depend on InputHabits giving names and broken habits in the same order.
 */
#include "InputsRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "InputHabits.h"
#include "RowJournal.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
// Every instance in the row uses this viewport, and differingInside walks pixels by these sizes,
// so both pictures it compares must be 96 x 72.
constexpr int width = 96, height = 72;

// Input textures of one size, a picture each (the stage's pictures), or
// padded: the picture in the lower-left corner of a larger texture whose
// rest is white.
class Inputs
{
public:
    // A hardware size of 0 gives a texture exactly the picture's size; any other value gives a
    // square texture of hardware x hardware texels.
    Inputs(int count, int pictureWidth, int pictureHeight, int hardware = 0)
    {
        for (int k = 0; k < count; ++k)
        {
            const TestPicture picture = FrameStage::picture(k, pictureWidth, pictureHeight);
            textures.push_back(std::make_unique<InputTexture>());
            if (hardware == 0)
            {
                textures.back()->create(picture, GL_LINEAR);
            }
            else
            {
                // White everywhere the picture does not cover, so any sampling beyond the picture
                // shows up as white.
                TestPicture padded(hardware, hardware, TestPicture::white);
                for (int y = 0; y < pictureHeight; ++y)
                    for (int x = 0; x < pictureWidth; ++x)
                    {
                        // The picture's RGBA rows are pictureWidth texels of 4 bytes each. For x
                        // 2, y 1 and a width of 80 the offset is (80 + 2) * 4 = 328. Each texel is
                        // copied to the same x, y, so the picture sits at the texture's origin.
                        const auto* t = &picture.rgba()[static_cast<std::size_t>((y * pictureWidth + x) * 4)];
                        padded.set(x, y, {t[0], t[1], t[2], t[3]});
                    }
                textures.back()->create(padded, GL_LINEAR);
            }
            // The record carries the texture's own size. Width and Height are overwritten with the
            // picture's, so a padded record says 80 x 60 inside a hardware size of 128 x 128.
            FFGLTextureStruct record = textures.back()->record();
            record.Width = static_cast<FFUInt32>(pictureWidth);
            record.Height = static_cast<FFUInt32>(pictureHeight);
            records.push_back(record);
        }
    }
    // The textures are released here, so the records must not be sent after their Inputs is gone.
    ~Inputs()
    {
        for (auto& texture : textures)
            texture->release();
    }
    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;

    std::vector<FFGLTextureStruct> records;

private:
    std::vector<std::unique_ptr<InputTexture>> textures;
};

// Pixels that differ by more than tolerance levels, leaving out the top row
// and the right column: the picture's edge, where bilinear sampling at
// uv * maxUV takes in half a texel of whatever lies beyond it.
std::size_t differingInside(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tolerance)
{
    // Pictures of different sizes count as every pixel of the larger one differing: an empty
    // picture from a refused instance against one of 96 x 72 gives 6912.
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    std::size_t count = 0;
    // The loops stop before the last row index and the last column.
    for (int y = 0; y + 1 < height; ++y)
        for (int x = 0; x + 1 < width; ++x)
        {
            const std::size_t k = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
            // A pixel counts once, however many of its channels differ.
            for (std::size_t c = 0; c < 4; ++c)
                if (std::abs(static_cast<int>(a[k + c]) - static_cast<int>(b[k + c])) > tolerance)
                {
                    ++count;
                    break;
                }
        }
    return count;
}

// The broken inputs, made from the stage's own (the same for the case
// list, which only needs their names, and the case's process).
std::vector<InputHabit> habitsFor(const std::vector<FFGLTextureStruct>& good)
{
    return InputHabits::broken(good);
}
} // namespace

std::vector<CheckRow::IsolatedCase> InputsRow::isolatedCases(int inputs) const
{
    std::vector<IsolatedCase> cases;
    // No input means no case, in line with run, which skips sources.
    if (inputs == 0)
        return cases;
    // Names only: records of any texture give the same words.
    const std::vector<FFGLTextureStruct> good(static_cast<std::size_t>(inputs), FFGLTextureStruct{1, 1, 1, 1, 0});
    for (const auto& habit : InputHabits::names(good))
        cases.push_back({habit, true});
    return cases;
}

void InputsRow::runCase(std::size_t index, CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    FrameStage stage(checked, width, height);
    journal.step("code 18");
    const FFInstanceID instance = checked.instantiate(width, height);
    if (instance == nullptr)
    {
        journal.fail("code 18 refused an instance of 96 x 72");
        return;
    }
    // Clears, draws one good frame and drains its GL errors, so they are not charged to the habit,
    // then returns the picture.
    const auto goodPicture = [&]
    {
        stage.clear();
        stage.frame(instance);
        stage.takeErrors();
        return stage.output();
    };
    const std::vector<unsigned char> before = goodPicture();
    // Two good frames are compared. If they differ, the instance does not repeat, and the later
    // "another picture" warning is not given.
    const bool repeats = FrameStage::differing(before, goodPicture()) == 0;
    // The habits are built from the stage's real inputs, so the deleted names are fresh. For the
    // same number of inputs, index matches the order isolatedCases listed by name.
    std::vector<InputHabit> habits = habitsFor(stage.inputs());
    // An index past the list reports nothing.
    if (index >= habits.size())
        return;
    InputHabit& habit = habits[index];
    const std::string beyond = " (beyond the FFGL contract: a host that keeps its rules never sends it)";
    InputHabits::Record record;
    InputHabits::fill(habit, stage.target().framebuffer(), record);
    // The habit is sent twice, so a plug-in that survives the first frame but keeps a bad state
    // shows it on the second.
    for (int round = 0; round < 2; ++round)
    {
        journal.step("code 17 with " + habit.what);
        stage.frameWith(instance, &record.frame);
        for (const auto& error : stage.takeErrors())
            journal.warn("code 17 with " + habit.what + " raised " + error + beyond);
    }
    journal.step("code 17 with good inputs after " + habit.what);
    stage.clear();
    if (stage.frame(instance) != FF_SUCCESS)
        journal.warn("code 17 failed with good inputs after " + habit.what + beyond);
    for (const auto& error : stage.takeErrors())
        journal.warn("code 17 with good inputs after " + habit.what + " raised " + error + beyond);
    const std::vector<unsigned char> after = stage.output();
    // A framebuffer untouched after the habit counts only if the instance drew before it. The
    // picture comparison applies only when good frames repeat.
    if (FrameStage::untouched(after) && !FrameStage::untouched(before))
        journal.warn("code 17 left the host's framebuffer untouched with good inputs after " + habit.what + beyond);
    else if (repeats && FrameStage::differing(after, before) > 0)
        journal.warn("after " + habit.what + " the instance draws another picture than before (" +
                     std::to_string(FrameStage::differing(after, before)) + " pixels differ)" + beyond);
    stage.prepare();
    module.deinstantiate(instance);
}

std::string InputsRow::what() const
{
    return "inputs of other sizes than the viewport, padded textures (the padding must not show), null, missing "
           "and zero-size inputs, texture 0 and a deleted name: no crash, no GL error, the same picture afterwards";
}

void InputsRow::run(CheckedModule& checked, RowJournal& journal) const
{
    if (checked.inputs() == 0)
    {
        journal.skip("a source takes no input");
        return;
    }
    const LoadedModule& module = checked.module();
    FrameStage stage(checked, width, height);
    // Drains the stage's GL errors into failures, so each error is charged to the inputs just
    // drawn.
    const auto errors = [&](const std::string& with)
    {
        for (const auto& error : stage.takeErrors())
            journal.fail("code 17 with " + with + " raised " + error);
    };
    // Three frames of a fresh instance on the given inputs: its picture.
    const auto picture = [&](const std::vector<FFGLTextureStruct>& inputs, const std::string& with)
    {
        journal.step("code 17 with " + with);
        const FFInstanceID instance = checked.instantiate(width, height);
        if (instance == nullptr)
            return std::vector<unsigned char>();
        stage.clear();
        for (int f = 0; f < 3; ++f)
            if (stage.frame(instance, inputs) != FF_SUCCESS)
                journal.fail("code 17 failed with " + with);
        errors(with);
        std::vector<unsigned char> drawn = stage.output();
        stage.prepare();
        module.deinstantiate(instance);
        return drawn;
    };

    // Other sizes than the viewport, every frame another.
    const Inputs small(checked.inputs(), 64, 48), large(checked.inputs(), 160, 120);
    journal.step("code 18");
    const FFInstanceID instance = checked.instantiate(width, height);
    if (instance == nullptr)
    {
        journal.fail("code 18 refused an instance of 96 x 72");
        return;
    }
    // Small and large inputs alternate each frame, six of each. Only the last two frames (10 and
    // 11) must have drawn something, which leaves the instance earlier frames to adjust to the
    // changing sizes.
    for (int f = 0; f < 12; ++f)
    {
        const bool even = f % 2 == 0;
        const std::string with =
            even ? "inputs of 64 x 48 on a viewport of 96 x 72" : "inputs of 160 x 120 on a viewport of 96 x 72";
        journal.step("code 17 with " + with);
        stage.clear();
        if (stage.frame(instance, even ? small.records : large.records) != FF_SUCCESS)
            journal.fail("code 17 failed with " + with);
        errors(with);
        if (f >= 10 && FrameStage::untouched(stage.output()))
            journal.fail("code 17 with " + with + " left the host's framebuffer untouched");
    }

    // The picture padded into a larger texture, as older hosts make them:
    // only the picture's own texels may show.
    const Inputs tight(checked.inputs(), 80, 60), padded(checked.inputs(), 80, 60, 128);
    const std::vector<unsigned char> tightPicture = picture(tight.records, "a picture of 80 x 60");
    // A second run on the same tight inputs; the padded comparison is only made when both runs are
    // identical.
    const bool repeats = FrameStage::differing(tightPicture, picture(tight.records, "a picture of 80 x 60")) == 0;
    const std::vector<unsigned char> paddedPicture =
        picture(padded.records, "the picture of 80 x 60 padded into a texture of 128 x 128");
    // An empty tight picture means code 18 refused, so there is nothing to compare.
    if (repeats && !tightPicture.empty())
    {
        // A tolerance of 16 levels per channel absorbs small filtering differences: a pixel whose
        // red is off by 20 counts.
        const std::size_t differing = differingInside(paddedPicture, tightPicture, 16);
        if (differing > 0)
            journal.fail("the white padding of a texture of 128 x 128 around a picture of 80 x 60 shows inside the "
                         "picture: " +
                         std::to_string(differing) + " of " + std::to_string(width * height) +
                         " pixels differ from the picture alone (its top row and right column, where bilinear "
                         "sampling may take in the padding, left out)");
    }

    // The host's viewport away from the framebuffer's origin, as a host that
    // draws a layer into part of a larger target sets it: the picture of
    // 80 x 60 in a framebuffer of 96 x 72 at 16, 12.
    {
        journal.step("code 17 with the host's viewport at 16, 12");
        // The instance is made at 80 x 60, the size of the placed viewport.
        const FFInstanceID placed = checked.instantiate(80, 60);
        if (placed != nullptr)
        {
            stage.setViewport(16, 12, 80, 60);
            stage.clear();
            std::vector<WholeState::Finding> findings;
            // judged collects the state findings around frameAsIs. Only findings whose item starts
            // with GL_VIEWPORT or GL_SCISSOR fail here; rfind at position 0 is a starts-with test.
            stage.judged(findings, "code 17 with the host's viewport at 16, 12", true, stage.hostObjects(),
                         [&] { return stage.frameAsIs(placed); });
            for (const auto& finding : findings)
                if (finding.item.rfind("GL_VIEWPORT", 0) == 0 || finding.item.rfind("GL_SCISSOR", 0) == 0)
                    journal.fail(finding.text);
            // The viewport is reset to the whole target before reading, so output returns all 96 x
            // 72 and the border around the placed area can be inspected.
            stage.setViewport(0, 0, width, height);
            const std::vector<unsigned char> drawn = stage.output();
            // Counts pixels changed outside the 80 x 60 rectangle at 16, 12.
            const std::size_t outside = FrameStage::changedOutside(drawn, width, 16, 12, 80, 60);
            if (outside > 0)
                journal.fail("code 17 with the host's viewport at 16, 12 (80 x 60 in 96 x 72) drew " +
                             std::to_string(outside) + " pixels outside it");
            stage.prepare();
            module.deinstantiate(placed);
        }
    }

    // The first instance outlives the padded and placed tests and is deleted last.
    stage.prepare();
    module.deinstantiate(instance);
    journal.summary("inputs of 64 x 48 and 160 x 120 on 96 x 72, a padded texture" +
                    std::string(repeats ? " (the padding did not show)" : "") +
                    ", a viewport at 16, 12, and each kind of broken input a case of its own: no crash, no "
                    "GL error");
    if (!repeats)
        journal.note("the padding was not judged: two runs of the same picture draw differently (--set values "
                     "that make frames repeat let it be)");
}
