/*
 * Ties a module's parameter table to OBS settings and properties. Buffer rows are dropped and the
 * rest go to a change tracker (changes). Each colour group, a run of consecutive rows found by
 * ColourGroup, shows as one swatch whose encoded value is cached in pickers under the group's
 * first row. Defaults and controls are built from the table. read takes the user's settings into
 * the tracker, write takes values from elsewhere into both, and raise fires events.
 */
#include "FilterParameters.h"

#include "ColourGroup.h"
#include "ParameterValue.h"
#include "PickerColour.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
// Default stream formatting gives six significant digits, so 0.25 reads "0.25" and 1000000 reads
// "1e+06".
std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The element whose value is nearest: the name an option's setting holds.
std::string elementName(const LoadedModule::Parameter& p, float value)
{
    // An empty name means nothing is chosen yet, so the first element always wins the first round;
    // the strict comparison keeps the earlier of two equally near elements. With a=0, b=0.5, c=1
    // and value 0.6, b wins at 0.1 against 0.4 for c; no elements give an empty name.
    std::string name;
    float best = 0.0f;
    for (const auto& [elementName, elementValue] : p.elements)
        if (name.empty() || std::fabs(elementValue - value) < best)
        {
            name = elementName;
            best = std::fabs(elementValue - value);
        }
    return name;
}
} // namespace

namespace
{
// A buffer's values come from a host's analysis of sound, which the filter
// does not make: it gets no control and keeps the module's default.
std::vector<LoadedModule::Parameter> withoutBuffers(std::vector<LoadedModule::Parameter> table)
{
    // Erase-remove keeps the other rows in order, so positions in the table then differ from the
    // module's own indexes, hence the index lookups in setLabels and write.
    table.erase(std::remove_if(table.begin(), table.end(),
                               [](const LoadedModule::Parameter& p) { return p.type == FF_TYPE_BUFFER; }),
                table.end());
    return table;
}
} // namespace

FilterParameters::FilterParameters(std::vector<LoadedModule::Parameter> all)
{
    changes.attach(withoutBuffers(std::move(all)));
    // One label per row, empty until an instance answers one.
    labels.resize(table().size());
    // A nonzero length starts a colour group of that many rows; its swatch is cached under the
    // first row, and i += length - 1 plus the loop's ++i lands on the row after the group.
    for (std::size_t i = 0; i < table().size(); ++i)
        if (const std::size_t length = ColourGroup::length(table(), i))
        {
            pickers[i] = pickerOf(i, length);
            i += length - 1;
        }
    resendAll();
}

std::string FilterParameters::swatchKey(const LoadedModule::Parameter& hue)
{
    return "swatch:" + hue.name;
}

std::string FilterParameters::spreadPickerKey(const LoadedModule::Parameter& hue)
{
    return "colour:" + hue.name;
}

std::string FilterParameters::groupKey(const std::string& group)
{
    return "group:" + group;
}

bool FilterParameters::setLabels(const std::vector<LoadedModule::Parameter>& labelled)
{
    // Each labelled parameter is found by module index; one without a label leaves its row as it
    // was, and only a differing label counts, so answering the same labels twice gives false.
    bool changed = false;
    for (const auto& p : labelled)
        for (std::size_t i = 0; i < table().size(); ++i)
            if (table()[i].index == p.index && p.label && *p.label != labels[i])
            {
                labels[i] = *p.label;
                changed = true;
            }
    return changed;
}

const std::string& FilterParameters::shownName(std::size_t i) const
{
    return labels[i].empty() ? table()[i].name : labels[i];
}

std::array<float, 4> FilterParameters::membersOf(std::size_t first, std::size_t length) const
{
    std::array<float, 4> values{};
    for (std::size_t k = 0; k < length; ++k)
        values[k] = changes.values()[first + k];
    return values;
}

std::int64_t FilterParameters::pickerOf(std::size_t first, std::size_t length) const
{
    return PickerColour::encode(table(), first, length, membersOf(first, length));
}

void FilterParameters::writeDefaults(obs_data_t* settings) const
{
    // Every non-event row gets a default under its own name, colour members included, so their
    // values keep their own keys beside the swatch: booleans are on above 0.5, an option stores
    // its nearest element's name, text and file rows start empty.
    for (std::size_t i = 0; i < table().size(); ++i)
    {
        const auto& p = table()[i];
        const char* key = p.name.c_str();
        if (p.type == FF_TYPE_BOOLEAN)
            obs_data_set_default_bool(settings, key, p.defaultValue > 0.5f);
        else if (p.type == FF_TYPE_OPTION)
            obs_data_set_default_string(settings, key, elementName(p, p.defaultValue).c_str());
        else if (p.type == FF_TYPE_TEXT || p.type == FF_TYPE_FILE)
            obs_data_set_default_string(settings, key, "");
        else if (p.type != FF_TYPE_EVENT)
            obs_data_set_default_double(settings, key, p.defaultValue);
    }
    // The swatch's default is encoded from the members' defaults, not from the tracker's current
    // values as pickerOf would use.
    for (const auto& [first, picker] : pickers)
    {
        std::array<float, 4> defaults{};
        const std::size_t length = ColourGroup::length(table(), first);
        for (std::size_t k = 0; k < length; ++k)
            defaults[k] = table()[first + k].defaultValue;
        obs_data_set_default_int(settings, swatchKey(table()[first]).c_str(),
                                 PickerColour::encode(table(), first, length, defaults));
    }
}

void FilterParameters::addProperties(obs_properties_t* properties, obs_property_clicked_t onEvent, void* data) const
{
    // Each parameter group's OBS group, made where its first member shows.
    std::map<std::string, obs_properties_t*> groups;
    // Groups are made lazily and kept by name, so non-adjacent members of one group still land in
    // the same OBS group, placed where its first shown member is; a group with no visible member
    // is never made.
    const auto into = [&](const LoadedModule::Parameter& p)
    {
        if (p.group.empty())
            return properties;
        auto found = groups.find(p.group);
        if (found == groups.end())
        {
            obs_properties_t* members = obs_properties_create();
            obs_properties_add_group(properties, groupKey(p.group).c_str(), p.group.c_str(), OBS_GROUP_NORMAL, members);
            found = groups.emplace(p.group, members).first;
        }
        return found->second;
    };
    for (std::size_t i = 0; i < table().size(); ++i)
    {
        const auto& p = table()[i];
        const char* key = p.name.c_str();
        // Points into labels or the table, neither of which changes while the properties are
        // built.
        const char* shown = shownName(i).c_str();
        if (const std::size_t length = ColourGroup::length(table(), i))
        {
            if (p.visible)
            {
                const std::string swatch = swatchKey(p);
                obs_properties_t* group = into(p);
                // Four members get a picker with alpha, any other length a plain colour picker;
                // the members themselves get no controls, only this swatch and the ranges in its
                // description.
                obs_property_t* picker = length == 4 ? obs_properties_add_color_alpha(group, swatch.c_str(), shown)
                                                     : obs_properties_add_color(group, swatch.c_str(), shown);
                std::string ranges;
                for (std::size_t k = 0; k < length; ++k)
                {
                    const auto& component = table()[i + k];
                    ranges += (k == 0 ? "" : ", ") + shownName(i + k) + ": " + LoadedModule::typeName(component.type) +
                              " " + number(component.minimum) + " to " + number(component.maximum) + " (default " +
                              number(component.defaultValue) + ")";
                }
                obs_property_set_long_description(picker,
                                                  ("The colour the swarm draws. Its members: " + ranges + ".").c_str());
            }
            i += length - 1;
            continue;
        }
        if (!p.visible)
            continue;
        obs_properties_t* group = into(p);
        obs_property_t* control = nullptr;
        std::string about;
        switch (p.type)
        {
        case FF_TYPE_BOOLEAN:
            control = obs_properties_add_bool(group, key, shown);
            about = std::string("Default ") + (p.defaultValue > 0.5f ? "on" : "off") + ".";
            break;
        case FF_TYPE_EVENT:
            control = obs_properties_add_button2(group, key, shown, onEvent, data);
            about = "Raises the event for one frame.";
            break;
        case FF_TYPE_OPTION:
            control = obs_properties_add_list(group, key, shown, OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
            for (const auto& element : p.elements)
                obs_property_list_add_string(control, element.first.c_str(), element.first.c_str());
            about = "Default " + elementName(p, p.defaultValue) + ".";
            break;
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
            control = obs_properties_add_text(group, key, shown, OBS_TEXT_DEFAULT);
            break;
        default:
        {
            // Reversed bounds are swapped so the slider still runs low to high; the step is a
            // thousandth of the span, e.g. 0 to 10 steps by 0.01.
            const double low = std::min(p.minimum, p.maximum), high = std::max(p.minimum, p.maximum);
            control = obs_properties_add_float_slider(group, key, shown, low, high, (high - low) / 1000.0);
            about = number(low) + " to " + number(high) + ", default " + number(p.defaultValue) + ".";
            break;
        }
        }
        // The host name stays visible: --set, looks and scripts use it.
        about += (about.empty() ? "" : " ") + std::string("Its name: \"") + p.name + "\".";
        obs_property_set_long_description(control, about.c_str());
    }
}

void FilterParameters::readNumber(obs_data_t* settings, std::size_t i, std::vector<std::string>& refusals)
{
    const auto& p = table()[i];
    const char* key = p.name.c_str();
    std::string error;
    // Starts from the tracker's value, so a refused setting returns before change and leaves the
    // value the effect already has.
    float value = changes.values()[i];
    if (p.type == FF_TYPE_BOOLEAN)
        value = obs_data_get_bool(settings, key) ? 1.0f : 0.0f;
    else if (p.type == FF_TYPE_OPTION)
    {
        const std::string name = obs_data_get_string(settings, key);
        // An empty name leaves the current value; a name that is no element is refused with
        // ParameterValue's message.
        if (!name.empty() && !ParameterValue::element(p, name, value, error))
            return refusals.push_back(error);
    }
    else
    {
        const double number = obs_data_get_double(settings, key);
        // The settings start from the module's defaults, which it may report
        // outside its own range.
        if (!ParameterValue::isDefault(p, number) && !ParameterValue::check(p, number, error))
            return refusals.push_back(error);
        value = static_cast<float>(number);
    }
    changes.change(i, value);
}

// Writes each member to the tracker and back into the settings, so the settings mirror what the
// effect gets.
void FilterParameters::takeMembers(obs_data_t* settings, std::size_t first, std::size_t length,
                                   const std::array<float, 4>& values)
{
    for (std::size_t k = 0; k < length; ++k)
    {
        changes.change(first + k, values[k]);
        obs_data_set_double(settings, table()[first + k].name.c_str(), values[k]);
    }
}

std::array<float, 4> FilterParameters::heldMembers(obs_data_t* settings, std::size_t first, std::size_t length) const
{
    std::array<float, 4> held = membersOf(first, length);
    for (std::size_t k = 0; k < length; ++k)
        held[k] = static_cast<float>(obs_data_get_double(settings, table()[first + k].name.c_str()));
    return held;
}

bool FilterParameters::readColour(obs_data_t* settings, std::size_t first, std::size_t length,
                                  std::vector<std::string>& refusals)
{
    const auto& hue = table()[first];
    const std::string swatch = swatchKey(hue);
    const std::string spread = spreadPickerKey(hue);
    // A swatch or an earlier scene's picker that differs from the members
    // the settings hold is what the user picked last; one that shows them
    // leaves them exact.
    if (obs_data_has_user_value(settings, spread.c_str()))
    {
        const std::int64_t picker = obs_data_get_int(settings, spread.c_str());
        const auto held = heldMembers(settings, first, length);
        if (PickerColour::toSpread(table(), first, length, held) != picker)
            takeMembers(settings, first, length, PickerColour::fromSpread(table(), first, length, picker));
        obs_data_erase(settings, spread.c_str());
    }
    else
    {
        const std::int64_t picker = obs_data_get_int(settings, swatch.c_str());
        // A swatch equal to the cached one is no new pick; the members then come from their own
        // settings.
        if (picker != pickers[first])
        {
            pickers[first] = picker;
            const auto held = heldMembers(settings, first, length);
            if (PickerColour::encode(table(), first, length, held) != picker)
            {
                // The decoded members are already in the tracker and the settings; false skips the
                // member reads and the swatch rewrite below.
                takeMembers(settings, first, length, PickerColour::decode(table(), first, length, picker, held));
                return false;
            }
        }
    }
    for (std::size_t k = 0; k < length; ++k)
        readNumber(settings, first + k, refusals);
    const std::int64_t shown = pickerOf(first, length);
    // Nothing is written when the members still encode to the cached swatch and the settings show
    // it; otherwise the swatch is rewritten to match the members and true tells read the settings
    // changed.
    if (shown == pickers[first] && obs_data_get_int(settings, swatch.c_str()) == shown)
        return false;
    pickers[first] = shown;
    obs_data_set_int(settings, swatch.c_str(), shown);
    return true;
}

bool FilterParameters::read(obs_data_t* settings, std::vector<std::string>& refusals)
{
    // True when any colour group rewrote its swatch in the settings; refusals gather every refused
    // value and reading goes on past them.
    bool wrote = false;
    for (std::size_t i = 0; i < table().size(); ++i)
    {
        const auto& p = table()[i];
        if (const std::size_t length = ColourGroup::length(table(), i))
        {
            wrote = readColour(settings, i, length, refusals) || wrote;
            i += length - 1;
        }
        else if (p.type == FF_TYPE_TEXT || p.type == FF_TYPE_FILE)
        {
            // Text and file values go in unchecked.
            const std::string text = obs_data_get_string(settings, p.name.c_str());
            changes.changeText(i, text);
        }
        else if (p.type != FF_TYPE_EVENT)
            readNumber(settings, i, refusals);
    }
    return wrote;
}

// Values come keyed by module index; an index with no row in the table, such as a dropped buffer,
// is ignored.
void FilterParameters::write(obs_data_t* settings, const std::vector<std::pair<FFUInt32, float>>& values)
{
    for (const auto& [index, value] : values)
        for (std::size_t i = 0; i < table().size(); ++i)
            if (table()[i].index == index)
            {
                const auto& p = table()[i];
                // Events are changed in the tracker but get no setting, as they have none.
                changes.change(i, value);
                if (p.type == FF_TYPE_BOOLEAN)
                    obs_data_set_bool(settings, p.name.c_str(), value > 0.5f);
                else if (p.type == FF_TYPE_OPTION)
                    obs_data_set_string(settings, p.name.c_str(), elementName(p, value).c_str());
                else if (p.type != FF_TYPE_EVENT)
                    obs_data_set_double(settings, p.name.c_str(), value);
            }
    // Every swatch is recomputed from the tracker afterwards, so a member written here shows in
    // its group's picker.
    for (auto& [first, picker] : pickers)
    {
        picker = pickerOf(first, ColourGroup::length(table(), first));
        obs_data_set_int(settings, swatchKey(table()[first]).c_str(), picker);
    }
}

bool FilterParameters::raise(const std::string& key)
{
    // The key is the event's name; false when no event row carries it.
    for (std::size_t i = 0; i < table().size(); ++i)
        if (table()[i].type == FF_TYPE_EVENT && table()[i].name == key)
        {
            changes.raise(i);
            return true;
        }
    return false;
}
