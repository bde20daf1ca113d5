// The one thing the renderer knows about a particular module beyond what
// plugMain tells any host: Skeinfly (identifier "QSfw") traces the outlines of
// its input on its first frame, on an "update" event, on every frame with
// "Auto update" on and when "Single Shape" changes. A host cannot see inside
// a module, so this is how the summary can say on how many frames the render
// asked for a capture. Any other module, whatever its parameters are called,
// gets no count.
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
    // detached.
    bool captureRequested(const ParameterPlan& plan, int frame) const;

private:
    int updateIndex = -1;
    int autoUpdateIndex = -1;
    int singleShapeIndex = -1;
};
