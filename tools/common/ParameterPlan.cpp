#include "ParameterPlan.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool parseNumber(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool parseFrame(const std::string& text, int& frame)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    frame = std::stoi(text);
    return true;
}
} // namespace

std::string ParameterPlan::parameterNames() const
{
    std::string names;
    for (const auto& p : table)
        names += (names.empty() ? "\"" : ", \"") + p.name + "\"";
    return names.empty() ? std::string("(none)") : names;
}

bool ParameterPlan::find(const std::string& name, const char* option, std::size_t& index, std::string& error) const
{
    // Exact host name first, then ignoring case, then a name longer than the
    // 16 bytes a host receives cut to them, then an index.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return index = i, true;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (lower(table[i].name) == lower(name))
            return index = i, true;
    if (name.size() > 16)
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].name.size() == 16 && lower(table[i].name) == lower(name.substr(0, 16)))
                return index = i, true;
    int number = 0;
    if (parseFrame(name, number) && static_cast<std::size_t>(number) < table.size())
        return index = static_cast<std::size_t>(number), true;
    error = std::string(option) + ": unknown parameter \"" + name + "\"; the module's parameters are " +
            parameterNames() + (table.empty() ? "" : " (or an index 0 to " + std::to_string(table.size() - 1) + ")");
    return false;
}

bool ParameterPlan::parseValue(std::size_t index, const std::string& text, float& value, std::string& error) const
{
    const auto& p = table[index];
    if (p.type == FF_TYPE_TEXT || p.type == FF_TYPE_FILE)
    {
        error = "\"" + p.name + "\" is a " + LoadedModule::typeName(p.type) + " parameter, which this host cannot set";
        return false;
    }
    if (p.type == FF_TYPE_OPTION)
    {
        for (const auto& element : p.elements)
            if (element.first == text)
                return value = element.second, true;
        for (const auto& element : p.elements)
            if (lower(element.first) == lower(text))
                return value = element.second, true;
        if (parseNumber(text, value))
            return true;
        std::string names;
        for (const auto& element : p.elements)
            names += (names.empty() ? "\"" : ", \"") + element.first + "\"";
        error = "\"" + p.name + "\" has no element \"" + text + "\"; its elements are " +
                (names.empty() ? std::string("(none)") : names);
        return false;
    }
    if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT)
    {
        const std::string word = lower(text);
        if (word == "on" || word == "true" || word == "yes")
            return value = 1.0f, true;
        if (word == "off" || word == "false" || word == "no")
            return value = 0.0f, true;
    }
    if (parseNumber(text, value))
        return true;
    error = "\"" + p.name + "\": \"" + text + "\" is not a number" +
            (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT ? " nor on/off" : "");
    return false;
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
    for (const auto& [index, value] : look)
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].index == index)
            {
                base[i] = value;
                named.insert(i);
            }

    for (const auto& text : sets)
    {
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
        if (frame == 0 || now != value(i, frame - 1))
            result.emplace_back(i, now);
    }
    return result;
}
