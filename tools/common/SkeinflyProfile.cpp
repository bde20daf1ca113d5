/*
 * Finds, by exact name, the Skeinfly parameters that decide when it captures, and reads a
 * ParameterPlan through them. attach must run first. It resets the four indices, so another
 * module, or one lacking those names, leaves the profile detached, and the other methods then
 * answer false or -1.
 */
#include "SkeinflyProfile.h"

bool SkeinflyProfile::attach(const std::string& identifier, const std::vector<LoadedModule::Parameter>& parameters)
{
    // Reset first so attaching to another module forgets the previous one's indices.
    updateIndex = autoUpdateIndex = singleShapeIndex = outlineSourceIndex = -1;
    if (identifier != "QSfw")
        return false;
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        if (parameters[i].name == "update")
            updateIndex = static_cast<int>(i);
        else if (parameters[i].name == "Auto update")
            autoUpdateIndex = static_cast<int>(i);
        else if (parameters[i].name == "Single Shape")
            singleShapeIndex = static_cast<int>(i);
        else if (parameters[i].name == "Outline source")
            outlineSourceIndex = static_cast<int>(i);
    }
    // attached() ignores outlineSourceIndex, so "Outline source" alone does not attach.
    return attached();
}

bool SkeinflyProfile::captureRequested(const ParameterPlan& plan, int frame, bool afterPreroll) const
{
    if (!attached())
        return false;
    // A parameter counts as on above 0.5; a missing one (index -1) is always off.
    auto on = [&](int index, int f) { return index >= 0 && plan.value(static_cast<FFUInt32>(index), f) > 0.5f; };
    // Without a pre-roll, frame 0 is the instance's first frame and always captures.
    if ((frame == 0 && !afterPreroll) || on(updateIndex, frame) || on(autoUpdateIndex, frame))
        return true;
    const auto changed = [&](int index) { return on(index, frame) != on(index, frame - 1); };
    // && evaluates changed only when frame > 0, so frame -1 is never read. Single Shape off on
    // frame 4 and on at frame 5 asks for a capture on frame 5 only.
    return frame > 0 && (changed(singleShapeIndex) || changed(outlineSourceIndex));
}

const char* const SkeinflyProfile::autoUpdateNotice =
    "\"Auto update\" is on for a moving picture, so the outlines follow it "
    "(--set \"Auto update=off\" traces the first frame only)";

int SkeinflyProfile::autoUpdateForMovingInput(bool moving, bool chosen) const
{
    // Also -1 when Auto update is absent, because autoUpdateIndex is then -1.
    return moving && !chosen ? autoUpdateIndex : -1;
}

bool SkeinflyProfile::applyMovingInputDefault(ParameterPlan& plan, bool moving) const
{
    // The >= 0 test keeps a cast -1 from reaching plan.chosen.
    const int index =
        autoUpdateForMovingInput(moving, autoUpdateIndex >= 0 && plan.chosen(static_cast<FFUInt32>(autoUpdateIndex)));
    if (index < 0)
        return false;
    // The plan sends this 1.0 on the first frame as it would a command-line value.
    plan.setHostDefault(static_cast<FFUInt32>(index), 1.0f);
    return true;
}
