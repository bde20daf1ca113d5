// An effect module's parameter table as an OBS filter shows and stores it,
// built at run time as skeinfly-live's panel is: a slider with the range for
// each number, a list of element names for each option, a checkbox for each
// boolean, a button for each event, one colour swatch for each colour group
// (PickerColour) and a text field for each text or file parameter; the
// module's defaults as the settings' defaults. Each control reads as the
// panel's does: its label (code 51, once an instance has answered) in one
// OBS group per parameter group (code 50), in the module's order.
//
// The settings hold each parameter under its host name, as --set, --list and
// looks name it: a number, an option's element name, a boolean or a text;
// labels only show. A colour group's swatch is "swatch:" and the hue's
// name; its components keep their exact values under their own names. A
// swatch changed since it was last read wins and writes its members; members
// changed otherwise move the swatch. A scene saved while the picker was
// "colour:" and spread each component's range (PickerColour::fromSpread)
// loads into the members and the swatch once.
//
// Values from the settings go through the one rule for values a user gives
// (ParameterValue): a number within its range, an element named exactly. A
// refused value keeps the one before and says why.
#pragma once

#include "LoadedModule.h"
#include "ParameterChanges.h"

#include <obs-module.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class FilterParameters
{
public:
    FilterParameters() = default;
    // Starts from the module's defaults, all of them queued.
    explicit FilterParameters(std::vector<LoadedModule::Parameter> parameters);

    // The module's table without its buffers (which get no control).
    const std::vector<LoadedModule::Parameter>& table() const { return changes.table(); }
    // The current value of each parameter, in table order.
    const std::vector<float>& values() const { return changes.values(); }

    void writeDefaults(obs_data_t* settings) const;
    // The controls, in table order; an event's button calls onEvent with
    // data, and its property's name is the key raise() takes.
    void addProperties(obs_properties_t* properties, obs_property_clicked_t onEvent, void* data) const;
    // The labels an instance answered (code 51), matched by index. True
    // when a shown text changed.
    bool setLabels(const std::vector<LoadedModule::Parameter>& labelled);
    // What a control shows for parameter i: its label, else its name.
    const std::string& shownName(std::size_t i) const;

    // Takes what settings hold; changed values are queued, refused ones keep
    // their value and add a reason to refusals. True when it wrote into
    // settings what the controls show (a swatch, members from a swatch).
    bool read(obs_data_t* settings, std::vector<std::string>& refusals);
    // Values from a look (already checked): current at once, exactly,
    // queued, and written into settings so that the controls show them.
    void write(obs_data_t* settings, const std::vector<std::pair<FFUInt32, float>>& values);

    // An event by its button's name: 1 on the next frame, 0 on the one
    // after. False for a name that is no event.
    bool raise(const std::string& key);
    // Queues every value again: a new instance starts from the defaults.
    void resendAll() { changes.resendAll(); }
    // What to send before the next frame.
    std::vector<std::pair<FFUInt32, float>> takeChanges() { return changes.takeChanges(); }
    std::vector<std::pair<FFUInt32, std::string>> takeTextChanges() { return changes.takeTextChanges(); }

    // The settings key of a colour group's swatch.
    static std::string swatchKey(const LoadedModule::Parameter& hue);
    // The key the picker had in scenes saved before.
    static std::string spreadPickerKey(const LoadedModule::Parameter& hue);
    // The property name of a parameter group's OBS group.
    static std::string groupKey(const std::string& group);

private:
    void readNumber(obs_data_t* settings, std::size_t i, std::vector<std::string>& refusals);
    bool readColour(obs_data_t* settings, std::size_t first, std::size_t length, std::vector<std::string>& refusals);
    // Members decoded from a swatch: current, and written under their names.
    void takeMembers(obs_data_t* settings, std::size_t first, std::size_t length, const std::array<float, 4>& values);
    std::array<float, 4> membersOf(std::size_t first, std::size_t length) const;
    // The members as settings hold them.
    std::array<float, 4> heldMembers(obs_data_t* settings, std::size_t first, std::size_t length) const;
    std::int64_t pickerOf(std::size_t first, std::size_t length) const;

    ParameterChanges changes;
    // Each colour group's swatch as last read or written, by its first position.
    std::map<std::size_t, std::int64_t> pickers;
    // Labels by position; empty where the instance gave none.
    std::vector<std::string> labels;
};
