#include "InputsRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "InputHabits.h"
#include "RowJournal.h"

#include <memory>

namespace
{
constexpr int width = 96, height = 72;

// Input textures of one size, a picture each (the stage's pictures), or
// padded: the picture in the lower-left corner of a larger texture whose
// rest is white.
class Inputs
{
public:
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
                TestPicture padded(hardware, hardware, TestPicture::white);
                for (int y = 0; y < pictureHeight; ++y)
                    for (int x = 0; x < pictureWidth; ++x)
                    {
                        const auto* t = &picture.rgba()[static_cast<std::size_t>((y * pictureWidth + x) * 4)];
                        padded.set(x, y, {t[0], t[1], t[2], t[3]});
                    }
                textures.back()->create(padded, GL_LINEAR);
            }
            FFGLTextureStruct record = textures.back()->record();
            record.Width = static_cast<FFUInt32>(pictureWidth);
            record.Height = static_cast<FFUInt32>(pictureHeight);
            records.push_back(record);
        }
    }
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
} // namespace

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
    const bool repeats = FrameStage::differing(tightPicture, picture(tight.records, "a picture of 80 x 60")) == 0;
    const std::vector<unsigned char> paddedPicture =
        picture(padded.records, "the picture of 80 x 60 padded into a texture of 128 x 128");
    if (repeats && !tightPicture.empty())
    {
        // Filtering at the picture's edge may take in a little of the padding.
        const std::size_t differing = FrameStage::differing(paddedPicture, tightPicture, 16);
        if (differing * 100 > tightPicture.size() / 4)
            journal.fail("the white padding of a texture of 128 x 128 around a picture of 80 x 60 shows: " +
                         std::to_string(differing) + " of " + std::to_string(width * height) +
                         " pixels differ from the picture alone");
    }

    // Broken inputs, each sent twice; then the instance draws as before.
    stage.clear();
    stage.frame(instance);
    stage.takeErrors();
    const std::vector<unsigned char> before = stage.output();
    std::vector<InputHabit> habits = InputHabits::broken(stage.inputs());
    InputHabits::Record record;
    for (auto& habit : habits)
    {
        InputHabits::fill(habit, stage.target().framebuffer(), record);
        for (int round = 0; round < 2; ++round)
        {
            journal.step("code 17 with " + habit.what);
            stage.frameWith(instance, &record.frame);
            errors(habit.what);
        }
    }
    journal.step("code 17 with good inputs after the broken ones");
    stage.clear();
    if (stage.frame(instance) != FF_SUCCESS)
        journal.fail("code 17 failed with good inputs after the broken ones");
    errors("good inputs after the broken ones");
    const std::vector<unsigned char> after = stage.output();
    if (FrameStage::untouched(after))
        journal.fail("code 17 left the host's framebuffer untouched with good inputs after the broken ones");
    else if (repeats && FrameStage::differing(after, before) > 0)
        journal.fail("after the broken inputs the instance draws another picture than before them (" +
                     std::to_string(FrameStage::differing(after, before)) + " pixels differ)");
    stage.prepare();
    module.deinstantiate(instance);
    journal.summary("inputs of 64 x 48 and 160 x 120 on 96 x 72, a padded texture" +
                    std::string(repeats ? " (the padding did not show)" : "") + " and " +
                    std::to_string(habits.size()) + " kinds of broken input: no crash, no GL error");
    if (!repeats)
        journal.note("the padding was not judged: two runs of the same picture draw differently (--set values "
                     "that make frames repeat let it be)");
}
