/*
 * Turns the command line's --set, --ramp and --event texts into per-frame parameter values for a
 * loaded module. build copies the parameter table and starts each value at its default, then
 * applies look, sets, ramps and events, recording each touched parameter in named. value answers
 * for one parameter and frame, with events before ramps before the base value. changes and
 * prerollValues list only named parameters, so untouched ones are never sent.
 */
#include "ParameterPlan.h"

#include "ParameterValue.h"

namespace
{
std::string trim(const std::string& text)
{
    // Only spaces and tabs are trimmed, and an all-blank text becomes empty.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool parseFrame(const std::string& text, int& frame)
{
    // At most nine digits, so stoi cannot overflow an int; signs and spaces are refused.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    frame = std::stoi(text);
    return true;
}
} // namespace

bool ParameterPlan::find(const std::string& name, const char* option, std::size_t& index, std::string& error) const
{
    const LoadedModule::Parameter* p = ParameterValue::find(table, name, true, error);
    if (p == nullptr)
    {
        error = std::string(option) + ": " + error;
        return false;
    }
    // The pointer into table becomes the parameter's position there, which is the index that base,
    // rampValues and eventFrames use.
    index = static_cast<std::size_t>(p - table.data());
    return true;
}

bool ParameterPlan::parseValue(std::size_t index, const std::string& text, float& value, std::string& error) const
{
    return ParameterValue::parse(table[index], text, value, error);
}

bool ParameterPlan::build(const std::vector<LoadedModule::Parameter>& parameters, const std::vector<std::string>& sets,
                          const std::vector<std::string>& events, const std::vector<std::string>& ramps, int frames,
                          std::string& error, const std::vector<std::pair<FFUInt32, float>>& look)
{
    table = parameters;
    frameCount = frames;
    base.clear();
    for (const auto& p : table)
        base.push_back(p.defaultValue);
    // look pairs match by the module's own parameter index, not by position, and are then stored
    // by position.
    for (const auto& [index, value] : look)
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].index == index)
            {
                base[i] = value;
                named.insert(i);
            }

    for (const auto& text : sets)
    {
        // The last '=' splits the text, so a name may contain '=' but a value may not.
        const auto eq = text.rfind('=');
        if (eq == std::string::npos)
        {
            error = "--set wants NAME=VALUE, not \"" + text + "\"";
            return false;
        }
        std::size_t index = 0;
        float value = 0.0f;
        if (!find(trim(text.substr(0, eq)), "--set", index, error) ||
            !parseValue(index, trim(text.substr(eq + 1)), value, error))
            return false;
        base[index] = value;
        named.insert(index);
    }

    for (const auto& text : ramps)
    {
        const auto eq = text.rfind('=');
        // The colon is looked for after the '=', so "Mix=0:1" splits into from 0 and to 1.
        const auto colon = eq == std::string::npos ? std::string::npos : text.find(':', eq);
        if (colon == std::string::npos)
        {
            error = "--ramp wants NAME=FROM:TO, not \"" + text + "\"";
            return false;
        }
        std::size_t index = 0;
        float from = 0.0f;
        float to = 0.0f;
        if (!find(trim(text.substr(0, eq)), "--ramp", index, error) ||
            !parseValue(index, trim(text.substr(eq + 1, colon - eq - 1)), from, error) ||
            !parseValue(index, trim(text.substr(colon + 1)), to, error))
            return false;
        rampValues[index] = {from, to};
        named.insert(index);
    }

    for (const auto& text : events)
    {
        const auto at = text.rfind('@');
        if (at == std::string::npos)
        {
            error = "--event wants NAME@FRAME[,FRAME...], not \"" + text + "\"";
            return false;
        }
        std::size_t index = 0;
        if (!find(trim(text.substr(0, at)), "--event", index, error))
            return false;
        const auto& p = table[index];
        if (p.type != FF_TYPE_EVENT && p.type != FF_TYPE_BOOLEAN)
        {
            error = "--event: \"" + p.name + "\" is a " + LoadedModule::typeName(p.type) +
                    " parameter; events go to event or boolean parameters";
            return false;
        }
        std::string list = text.substr(at + 1);
        std::size_t start = 0;
        // The loop still runs when start equals the size, so a trailing comma yields an empty item
        // that is refused, as ",," is.
        while (start <= list.size())
        {
            const auto comma = list.find(',', start);
            const std::string item =
                trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            int frame = 0;
            if (!parseFrame(item, frame))
            {
                error = "--event \"" + text + "\": \"" + item + "\" is not a frame number";
                return false;
            }
            if (frame >= frames)
            {
                error = "--event \"" + text + "\": frame " + item + " is past the last frame (" +
                        std::to_string(frames - 1) + ")";
                return false;
            }
            eventFrames[index].insert(frame);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        named.insert(index);
    }
    return true;
}

bool ParameterPlan::chosen(FFUInt32 index) const
{
    return named.count(index) != 0;
}

// A host value fills in only for a parameter the command line left alone, and it then counts as
// named so it is sent.
void ParameterPlan::setHostDefault(FFUInt32 index, float value)
{
    if (index >= base.size() || chosen(index))
        return;
    base[index] = value;
    named.insert(index);
}

float ParameterPlan::value(FFUInt32 index, int frame) const
{
    if (index >= base.size())
        return 0.0f;
    const auto event = eventFrames.find(index);
    if (event != eventFrames.end() && event->second.count(frame) != 0)
        return 1.0f;
    const auto ramp = rampValues.find(index);
    if (ramp != rampValues.end())
    {
        // t runs from 0 on the first frame to 1 on the last: with 5 frames and a ramp from 0 to 1,
        // frame 2 gives 0.5. A single frame stays at from.
        const float t = frameCount > 1 ? static_cast<float>(frame) / static_cast<float>(frameCount - 1) : 0.0f;
        return ramp->second.first + (ramp->second.second - ramp->second.first) * t;
    }
    return base[index];
}

std::vector<std::pair<FFUInt32, float>> ParameterPlan::changes(int frame) const
{
    std::vector<std::pair<FFUInt32, float>> result;
    for (std::size_t index : named)
    {
        const auto i = static_cast<FFUInt32>(index);
        const float now = value(i, frame);
        // Frame 0 sends every named value, and later frames send only what differs from the frame
        // before. An event at frame 3 sends 1 there, then sends the base value at frame 4 when the
        // base value differs from 1.
        if (frame == 0 || now != value(i, frame - 1))
            result.emplace_back(i, now);
    }
    return result;
}

std::vector<std::pair<FFUInt32, float>> ParameterPlan::prerollValues() const
{
    std::vector<std::pair<FFUInt32, float>> result;
    for (std::size_t index : named)
    {
        const auto i = static_cast<FFUInt32>(index);
        // Event parameters preroll at their base value, not at an event set for frame 0. Others
        // take frame 0's value, which is a ramp's start or the base value.
        result.emplace_back(i, eventFrames.count(index) != 0 ? base[index] : value(i, 0));
    }
    return result;
}
