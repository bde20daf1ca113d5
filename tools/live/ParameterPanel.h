// The side panel of controls, built from the module's own parameter table as
// a VJ host shows it: sliders for standard parameters, checkboxes for
// booleans, buttons for events, drop-downs for options with their element
// names, a colour picker for each hue-saturation-brightness(-alpha) group
// and text fields for text parameters. Every control shows the value the
// effect holds, and a value typed or picked goes through ParameterValue's
// rule before the effect gets it on the next frame.
#pragma once

#include "LoadedModule.h"
#include "ParameterChanges.h"

#include <string>
#include <utility>
#include <vector>

class ParameterPanel
{
public:
    // Starts from the defaults and queues every value, so the first frame
    // sends the whole table.
    void attach(const std::vector<LoadedModule::Parameter>& parameters);
    // Draws the controls into the current Dear ImGui window.
    void draw();

    // A value from outside the panel (a look, a script); index is the
    // module's parameter number.
    void set(FFUInt32 index, float value);
    // Raises an event parameter for one frame.
    void raise(FFUInt32 index);
    // Queues every value again (after a new instance).
    void resendAll() { changes.resendAll(); }

    // (index, value) pairs to send before the next frame; events raised on
    // the last frame fall back to 0.
    std::vector<std::pair<FFUInt32, float>> takeChanges() { return changes.takeChanges(); }
    std::vector<std::pair<FFUInt32, std::string>> takeTextChanges() { return changes.takeTextChanges(); }
    // Why the last value typed into the panel was refused ("" for none);
    // cleared by the call.
    std::string takeRefusal();

    const std::vector<float>& values() const { return changes.values(); }
    const std::vector<LoadedModule::Parameter>& parameters() const { return changes.table(); }

private:
    // A value from the panel's controls, held and sent when the rule takes it.
    void offer(std::size_t position, float value);
    // Every control, in the module's order (draw() sets their style).
    void drawControls();
    void drawSlider(std::size_t position);
    // The text a control shows: the module's label where it gives one, else
    // the host name; the host name is the control's ID either way.
    std::string shownName(std::size_t position) const;
    bool drawColourGroup(std::size_t& i);

    ParameterChanges changes;
    // The positions in the order the panel shows them (ParameterSections).
    std::vector<std::size_t> shownOrder;
    std::string refusal;
};
