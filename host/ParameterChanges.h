// A host's copy of the values an instance holds and the calls still to send
// it: what a panel of controls or a filter's settings change, queued until
// the next frame. An event is sent as 1 for one frame and as 0 on the frame
// after, as hosts raise events.
#pragma once

#include "LoadedModule.h"

#include <string>
#include <utility>
#include <vector>

class ParameterChanges
{
public:
    // Starts from the table's defaults, every value queued.
    void attach(std::vector<LoadedModule::Parameter> parameters);

    const std::vector<LoadedModule::Parameter>& table() const { return parameters; }
    // The value of each parameter, in table order.
    const std::vector<float>& values() const { return current; }
    const std::vector<std::string>& texts() const { return currentTexts; }
    // The position of the module's parameter number in the table; the
    // table's size for a number it does not hold.
    std::size_t position(FFUInt32 index) const;

    // Holds and queues a value (by table position); the same value again is
    // not sent again.
    void change(std::size_t position, float value);
    void changeText(std::size_t position, const std::string& text);
    // An event: 1 on the next frame, 0 on the one after.
    void raise(std::size_t position);
    // Queues every value again, and every text that is not empty: a new
    // instance starts from the defaults.
    void resendAll();

    // What to send before the next frame.
    std::vector<std::pair<FFUInt32, float>> takeChanges();
    std::vector<std::pair<FFUInt32, std::string>> takeTextChanges();

private:
    std::vector<LoadedModule::Parameter> parameters;
    std::vector<float> current;
    std::vector<std::string> currentTexts;
    std::vector<std::pair<FFUInt32, float>> pending;
    std::vector<std::pair<FFUInt32, std::string>> pendingTexts;
    std::vector<std::size_t> raised;
};
