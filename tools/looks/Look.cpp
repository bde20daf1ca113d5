#include "Look.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
constexpr const char* formatKey = "skeinfly-look";
constexpr int formatVersion = 1;

bool carriesNumber(FFUInt32 type)
{
    return type != FF_TYPE_TEXT && type != FF_TYPE_FILE;
}

const LoadedModule::Parameter* findByName(const std::vector<LoadedModule::Parameter>& parameters,
                                          const std::string& name)
{
    for (const auto& p : parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::string names(const std::vector<LoadedModule::Parameter>& parameters)
{
    std::string text;
    for (const auto& p : parameters)
        if (carriesNumber(p.type))
            text += (text.empty() ? "\"" : ", \"") + p.name + "\"";
    return text.empty() ? std::string("(none)") : text;
}

// One parameter entry against the module's table; the value to send.
bool readEntry(const nlohmann::json& entry, const std::vector<LoadedModule::Parameter>& parameters,
               std::pair<FFUInt32, float>& out, std::string& error)
{
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
    {
        error = "a parameter entry has no \"name\"";
        return false;
    }
    const std::string name = entry["name"].get<std::string>();
    const LoadedModule::Parameter* p = findByName(parameters, name);
    if (p == nullptr || !carriesNumber(p->type))
    {
        error = "unknown parameter \"" + name + "\"; the module's parameters are " + names(parameters);
        return false;
    }
    // An option may be named by its element, which survives a change of the
    // element values.
    if (p->type == FF_TYPE_OPTION && entry.contains("element") && entry["element"].is_string())
    {
        const std::string element = entry["element"].get<std::string>();
        for (const auto& [elementName, elementValue] : p->elements)
            if (elementName == element)
            {
                out = {p->index, elementValue};
                return true;
            }
        std::string known;
        for (const auto& e : p->elements)
            known += (known.empty() ? "\"" : ", \"") + e.first + "\"";
        error = "\"" + name + "\" has no element \"" + element + "\"; its elements are " +
                (known.empty() ? std::string("(none)") : known);
        return false;
    }
    if (!entry.contains("value") || !entry["value"].is_number())
    {
        error = "\"" + name + "\" has no numeric \"value\"";
        return false;
    }
    const double value = entry["value"].get<double>();
    const double low = std::min(p->minimum, p->maximum);
    const double high = std::max(p->minimum, p->maximum);
    // A module may declare a default outside the range it reports (Skeinfly's
    // colour saturations default to 2); a look that keeps the default reads.
    const bool isDefault = static_cast<float>(value) == p->defaultValue;
    if (!std::isfinite(value) || ((value < low || value > high) && !isDefault))
    {
        std::ostringstream message;
        message << "\"" << name << "\" = " << value << " is out of its range " << low << " to " << high;
        error = message.str();
        return false;
    }
    out = {p->index, static_cast<float>(value)};
    return true;
}
} // namespace

std::string Look::write(const std::string& identifier, const std::string& moduleName,
                        const std::vector<LoadedModule::Parameter>& parameters, const std::vector<float>& values)
{
    nlohmann::json look;
    look[formatKey] = formatVersion;
    look["module"] = {{"identifier", identifier}, {"name", moduleName}};
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < parameters.size() && i < values.size(); ++i)
    {
        const auto& p = parameters[i];
        if (!carriesNumber(p.type))
            continue;
        nlohmann::json entry = {
            {"index", p.index}, {"name", p.name}, {"type", LoadedModule::typeName(p.type)}, {"value", values[i]}};
        if (p.type == FF_TYPE_OPTION)
            for (const auto& [elementName, elementValue] : p.elements)
                if (elementValue == values[i])
                {
                    entry["element"] = elementName;
                    break;
                }
        list.push_back(entry);
    }
    look["parameters"] = list;
    return look.dump(2) + "\n";
}

bool Look::save(const std::string& path, const std::string& identifier, const std::string& moduleName,
                const std::vector<LoadedModule::Parameter>& parameters, const std::vector<float>& values,
                std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << write(identifier, moduleName, parameters, values);
    file.close();
    if (!file)
    {
        error = "cannot write the look to " + path;
        return false;
    }
    return true;
}

bool Look::read(const std::string& text, const std::string& identifier,
                const std::vector<LoadedModule::Parameter>& parameters, std::vector<std::pair<FFUInt32, float>>& values,
                std::string& error)
{
    const nlohmann::json look = nlohmann::json::parse(text, nullptr, false);
    if (look.is_discarded())
    {
        error = "not a JSON file";
        return false;
    }
    if (!look.is_object() || !look.contains(formatKey) || !look.contains("module") || !look["module"].is_object() ||
        !look.contains("parameters") || !look["parameters"].is_array())
    {
        error = std::string("not a look: it needs \"") + formatKey + "\", \"module\" and \"parameters\"";
        return false;
    }
    const auto& module = look["module"];
    const std::string lookIdentifier = module.contains("identifier") && module["identifier"].is_string()
                                           ? module["identifier"].get<std::string>()
                                           : std::string();
    if (lookIdentifier != identifier)
    {
        const std::string lookName =
            module.contains("name") && module["name"].is_string() ? module["name"].get<std::string>() : "?";
        error = "the look is for module \"" + lookIdentifier + "\" (" + lookName + "), not for \"" + identifier + "\"";
        return false;
    }
    std::vector<std::pair<FFUInt32, float>> result;
    for (const auto& entry : look["parameters"])
    {
        std::pair<FFUInt32, float> value;
        if (!readEntry(entry, parameters, value, error))
            return false;
        result.push_back(value);
    }
    values = std::move(result);
    return true;
}

bool Look::load(const std::string& path, const std::string& identifier,
                const std::vector<LoadedModule::Parameter>& parameters, std::vector<std::pair<FFUInt32, float>>& values,
                std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!read(text.str(), identifier, parameters, values, error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}
