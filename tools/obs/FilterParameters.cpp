#include "FilterParameters.h"

#include "ColourGroup.h"
#include "ParameterValue.h"
#include "PickerColour.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The element whose value is nearest: the name an option's setting holds.
std::string elementName(const LoadedModule::Parameter& p, float value)
{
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
    table.erase(std::remove_if(table.begin(), table.end(),
                               [](const LoadedModule::Parameter& p) { return p.type == FF_TYPE_BUFFER; }),
                table.end());
    return table;
}
} // namespace

FilterParameters::FilterParameters(std::vector<LoadedModule::Parameter> all)
{
    changes.attach(withoutBuffers(std::move(all)));
    for (std::size_t i = 0; i < table().size(); ++i)
        if (const std::size_t length = ColourGroup::length(table(), i))
        {
            pickers[i] = pickerOf(i, length);
            i += length - 1;
        }
    resendAll();
}

std::string FilterParameters::colourKey(const LoadedModule::Parameter& hue)
{
    return "colour:" + hue.name;
}

std::int64_t FilterParameters::pickerOf(std::size_t first, std::size_t length) const
{
    std::array<float, 4> values{};
    for (std::size_t k = 0; k < length; ++k)
        values[k] = changes.values()[first + k];
    return PickerColour::encode(table(), first, length, values);
}

void FilterParameters::writeDefaults(obs_data_t* settings) const
{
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
    for (const auto& [first, picker] : pickers)
    {
        std::array<float, 4> defaults{};
        const std::size_t length = ColourGroup::length(table(), first);
        for (std::size_t k = 0; k < length; ++k)
            defaults[k] = table()[first + k].defaultValue;
        obs_data_set_default_int(settings, colourKey(table()[first]).c_str(),
                                 PickerColour::encode(table(), first, length, defaults));
    }
}

void FilterParameters::addProperties(obs_properties_t* properties, obs_property_clicked_t onEvent, void* data) const
{
    for (std::size_t i = 0; i < table().size(); ++i)
    {
        const auto& p = table()[i];
        const char* key = p.name.c_str();
        if (const std::size_t length = ColourGroup::length(table(), i))
        {
            if (p.visible)
            {
                const std::string colour = colourKey(p);
                obs_property_t* picker = length == 4 ? obs_properties_add_color_alpha(properties, colour.c_str(), key)
                                                     : obs_properties_add_color(properties, colour.c_str(), key);
                std::string ranges;
                for (std::size_t k = 0; k < length; ++k)
                {
                    const auto& component = table()[i + k];
                    ranges += (k == 0 ? "" : ", ") + LoadedModule::typeName(component.type) + " " +
                              number(component.minimum) + " to " + number(component.maximum) + " (default " +
                              number(component.defaultValue) + ")";
                }
                obs_property_set_long_description(picker, ("The picker spans each range: " + ranges + ".").c_str());
            }
            i += length - 1;
            continue;
        }
        if (!p.visible)
            continue;
        obs_property_t* control = nullptr;
        std::string about;
        switch (p.type)
        {
        case FF_TYPE_BOOLEAN:
            control = obs_properties_add_bool(properties, key, key);
            about = std::string("Default ") + (p.defaultValue > 0.5f ? "on" : "off") + ".";
            break;
        case FF_TYPE_EVENT:
            control = obs_properties_add_button2(properties, key, key, onEvent, data);
            about = "Raises the event for one frame.";
            break;
        case FF_TYPE_OPTION:
            control = obs_properties_add_list(properties, key, key, OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
            for (const auto& element : p.elements)
                obs_property_list_add_string(control, element.first.c_str(), element.first.c_str());
            about = "Default " + elementName(p, p.defaultValue) + ".";
            break;
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
            control = obs_properties_add_text(properties, key, key, OBS_TEXT_DEFAULT);
            break;
        default:
        {
            const double low = std::min(p.minimum, p.maximum), high = std::max(p.minimum, p.maximum);
            control = obs_properties_add_float_slider(properties, key, key, low, high, (high - low) / 1000.0);
            about = number(low) + " to " + number(high) + ", default " + number(p.defaultValue) + ".";
            break;
        }
        }
        if (!about.empty())
            obs_property_set_long_description(control, about.c_str());
    }
}

void FilterParameters::readNumber(obs_data_t* settings, std::size_t i, std::vector<std::string>& refusals)
{
    const auto& p = table()[i];
    const char* key = p.name.c_str();
    std::string error;
    float value = changes.values()[i];
    if (p.type == FF_TYPE_BOOLEAN)
        value = obs_data_get_bool(settings, key) ? 1.0f : 0.0f;
    else if (p.type == FF_TYPE_OPTION)
    {
        const std::string name = obs_data_get_string(settings, key);
        if (!name.empty() && !ParameterValue::element(p, name, value, error))
            return refusals.push_back(error);
    }
    else
    {
        const double number = obs_data_get_double(settings, key);
        if (!ParameterValue::check(p, number, error))
            return refusals.push_back(error);
        value = static_cast<float>(number);
    }
    changes.change(i, value);
}

void FilterParameters::readColour(obs_data_t* settings, std::size_t first, std::size_t length,
                                  std::vector<std::string>& refusals)
{
    const std::int64_t picker = obs_data_get_int(settings, colourKey(table()[first]).c_str());
    if (picker != pickers[first])
    {
        pickers[first] = picker;
        const auto values = PickerColour::decode(table(), first, length, picker);
        for (std::size_t k = 0; k < length; ++k)
            changes.change(first + k, values[k]);
        return;
    }
    for (std::size_t k = 0; k < length; ++k)
        readNumber(settings, first + k, refusals);
}

void FilterParameters::read(obs_data_t* settings, std::vector<std::string>& refusals)
{
    for (std::size_t i = 0; i < table().size(); ++i)
    {
        const auto& p = table()[i];
        if (const std::size_t length = ColourGroup::length(table(), i))
        {
            readColour(settings, i, length, refusals);
            i += length - 1;
        }
        else if (p.type == FF_TYPE_TEXT || p.type == FF_TYPE_FILE)
        {
            const std::string text = obs_data_get_string(settings, p.name.c_str());
            changes.changeText(i, text);
        }
        else if (p.type != FF_TYPE_EVENT)
            readNumber(settings, i, refusals);
    }
}

void FilterParameters::write(obs_data_t* settings, const std::vector<std::pair<FFUInt32, float>>& values)
{
    for (const auto& [index, value] : values)
        for (std::size_t i = 0; i < table().size(); ++i)
            if (table()[i].index == index)
            {
                const auto& p = table()[i];
                changes.change(i, value);
                if (p.type == FF_TYPE_BOOLEAN)
                    obs_data_set_bool(settings, p.name.c_str(), value > 0.5f);
                else if (p.type == FF_TYPE_OPTION)
                    obs_data_set_string(settings, p.name.c_str(), elementName(p, value).c_str());
                else if (p.type != FF_TYPE_EVENT)
                    obs_data_set_double(settings, p.name.c_str(), value);
            }
    for (auto& [first, picker] : pickers)
    {
        picker = pickerOf(first, ColourGroup::length(table(), first));
        obs_data_set_int(settings, colourKey(table()[first]).c_str(), picker);
    }
}

bool FilterParameters::raise(const std::string& key)
{
    for (std::size_t i = 0; i < table().size(); ++i)
        if (table()[i].type == FF_TYPE_EVENT && table()[i].name == key)
        {
            changes.raise(i);
            return true;
        }
    return false;
}
