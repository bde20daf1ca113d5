// What our hosts know about Skeinfly beyond what plugMain tells any host:
// Skeinfly (identifier "QSfw") traces the outlines of its input on its first
// frame, on an "update" event, on every frame with "Auto update" on and when
// "Single Shape" or "Outline source" changes. A host cannot see inside a module, so this is how
// the renderer's summary can say on how many frames a capture was asked for,
// and how a host knows that a moving picture wants "Auto update" on. Any
// other module, whatever its parameters are called, gets neither.
#pragma once

#include "LoadedModule.h"
#include "ParameterPlan.h"

#include <string>
#include <vector>

class SkeinflyProfile
{
public:
    // True when the module is Skeinfly and has at least one of the capture
    // parameters; otherwise the profile stays detached.
    bool attach(const std::string& identifier, const std::vector<LoadedModule::Parameter>& parameters);
    bool attached() const { return updateIndex >= 0 || autoUpdateIndex >= 0 || singleShapeIndex >= 0; }

    // Whether the plan's values ask for a capture on this frame; false while
    // detached. After a pre-roll, frame 0 is not the instance's first.
    bool captureRequested(const ParameterPlan& plan, int frame, bool afterPreroll = false) const;

    // With the plug-in's default, Skeinfly traces the first frame only: right
    // for a still picture, a frozen cloud over a moving one. For a moving
    // input (a video, a sequence, a camera) a host turns "Auto update" on
    // unless the user or a look chose its value (chosen says whether they
    // did). The parameter's index to set to on, or -1 for nothing to do.
    int autoUpdateForMovingInput(bool moving, bool chosen) const;
    // The same on a render's plan: true when it turned "Auto update" on.
    bool applyMovingInputDefault(ParameterPlan& plan, bool moving) const;
    int autoUpdateParameter() const { return autoUpdateIndex; }
    // The one line a host prints when it does so.
    static const char* const autoUpdateNotice;

private:
    int updateIndex = -1;
    int autoUpdateIndex = -1;
    int singleShapeIndex = -1;
    int outlineSourceIndex = -1;
};
