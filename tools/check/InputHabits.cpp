/*
 * Builds the broken-input habits from a plug-in's good input records and turns a habit into the
 * records of one frame. make lays the habits out in a fixed order: a null entry for each input, a
 * null list, an empty list, each shorter prefix of the good inputs, then seven altered records for
 * each input position. broken and names both go through make, so for the same number of inputs
 * their indices line up. Only broken makes GL calls, to get a name that has been deleted. fill
 * copies a habit's inputs into a Record and points the frame at that copy, so the Record must stay
 * alive, unchanged, while the frame is used.
 */
#include "InputHabits.h"

#include "InputTexture.h"

std::vector<InputHabit> InputHabits::broken(const std::vector<FFGLTextureStruct>& good)
{
    // True makes real deleted texture names, so a GL context must be current.
    return make(good, true);
}

std::vector<std::string> InputHabits::names(const std::vector<FFGLTextureStruct>& good)
{
    std::vector<std::string> names;
    // False makes no GL call. The count and order match broken's for the same number of inputs,
    // which lets a case index chosen from these names select the same habit later.
    for (const auto& habit : make(good, false))
        names.push_back(habit.what);
    return names;
}

std::vector<InputHabit> InputHabits::make(const std::vector<FFGLTextureStruct>& good, bool withDeletedName)
{
    std::vector<InputHabit> habits;
    const auto count = static_cast<int>(good.size());
    // One null-entry habit per input. The label names the input only when there are several: two
    // inputs give "a null input record as input 1" and "... as input 2".
    for (int k = 0; k < count; ++k)
        habits.push_back(
            {"a null input record" + (count > 1 ? " as input " + std::to_string(k + 1) : ""), good, false, k});
    // The inputs are kept so fill can still report their count while passing a null list.
    habits.push_back({"a null input list", good, true, -1});
    habits.push_back({"no inputs at all", {}, false, -1});
    // Every shorter prefix of the good inputs. Three inputs give "only 1 of 3 inputs" and "only 2
    // of 3 inputs"; one input gives none.
    for (int k = 1; k < count; ++k)
        habits.push_back({"only " + std::to_string(k) + " of " + std::to_string(count) + " inputs",
                          std::vector<FFGLTextureStruct>(good.begin(), good.begin() + k), false, -1});
    for (int k = 0; k < count; ++k)
    {
        const std::string which = count > 1 ? " as input " + std::to_string(k + 1) : "";
        const FFGLTextureStruct& g = good[static_cast<std::size_t>(k)];
        // Without withDeletedName this stays 0, so the "deleted name" record has the same fields
        // as the texture 0 one; only its words are used then.
        GLuint deleted = 0;
        if (withDeletedName)
        {
            // A 4 x 4 texture made and freed at once gives a name that was valid and no longer is;
            // one is made for each input position.
            deleted = InputTexture::upload(4, 4, nullptr, GL_NEAREST);
            glDeleteTextures(1, &deleted);
        }
        // Seven alterations of input k, each keeping the good record's other fields. The field
        // order is Width, Height, HardwareWidth, HardwareHeight, Handle, so the zero-width record
        // keeps Height, HardwareHeight and the handle.
        const struct
        {
            const char* what;
            FFGLTextureStruct texture;
        } textures[] = {
            {"an input of zero width", {0, g.Height, 0, g.HardwareHeight, g.Handle}},
            {"an input of zero height", {g.Width, 0, g.HardwareWidth, 0, g.Handle}},
            {"an input of zero size", {0, 0, 0, 0, g.Handle}},
            {"texture 0 as an input", {g.Width, g.Height, g.Width, g.Height, 0}},
            {"a deleted texture name as an input", {g.Width, g.Height, g.Width, g.Height, deleted}},
            {"a hardware size below the picture's", {g.Width, g.Height, 10, 10, g.Handle}},
            {"a hardware size of 0", {g.Width, g.Height, 0, 0, g.Handle}},
        };
        for (const auto& t : textures)
        {
            // Only position k changes, so each bad record is tried beside otherwise good inputs.
            // In total there are count + 2 + (count - 1) + 7 * count habits: two inputs give 19.
            std::vector<FFGLTextureStruct> inputs = good;
            inputs[static_cast<std::size_t>(k)] = t.texture;
            habits.push_back({t.what + which, inputs, false, -1});
        }
    }
    return habits;
}

void InputHabits::fill(InputHabit& habit, FFUInt32 hostFramebuffer, Record& record)
{
    // The pointers are rebuilt after the copy, because assigning textures may move its storage.
    record.textures = habit.inputs;
    record.pointers.clear();
    for (auto& texture : record.textures)
        record.pointers.push_back(&texture);
    // A nullEntry of -1, or one past the list's end, leaves every pointer set.
    if (habit.nullEntry >= 0 && habit.nullEntry < static_cast<int>(record.pointers.size()))
        record.pointers[static_cast<std::size_t>(habit.nullEntry)] = nullptr;
    // With a null list the count still says how many inputs the habit has, so the plug-in is told
    // there are inputs but gets no list. An empty habit gives a count of 0 and a null pointer.
    const bool none = habit.nullList || record.pointers.empty();
    record.frame = {habit.nullList ? static_cast<FFUInt32>(habit.inputs.size())
                                   : static_cast<FFUInt32>(record.pointers.size()),
                    none ? nullptr : record.pointers.data(), hostFramebuffer};
}
