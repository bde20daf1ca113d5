/*
 * Converts between a module's parameter values and the JSON look format. write() builds the text
 * and save() writes it to a file; load() reads a file and hands its text to read(), which checks
 * the format key, matches the module identifier and resolves every entry through readEntry()
 * against the parameter table. The result is (index, value) pairs ready to send, and a failed read
 * leaves the caller's vector as it was. savedName() only adjusts the file name a look is saved
 * under.
 */
#include "Look.h"

#include "ParameterValue.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// read() checks only that this key is present, not the version stored under it.
constexpr const char* formatKey = "skeinfly-look";
constexpr int formatVersion = 1;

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
    // A look names parameters as --set does, so that one edited by hand
    // reads as the command line would; a saved look holds host names.
    const LoadedModule::Parameter* p = ParameterValue::find(parameters, name, false, error);
    // A null result ends the read; the message is whatever ParameterValue::find left in error.
    if (p == nullptr)
        return false;
    if (!ParameterValue::carriesNumber(*p))
    {
        error = "\"" + p->name + "\" takes no number";
        return false;
    }
    // An option may be named by its element, which survives a change of the
    // element values.
    float value = 0.0f;
    // An entry with a string "element" is read by element and its "value" is ignored; a non-string
    // element falls through to "value".
    if (p->type == FF_TYPE_OPTION && entry.contains("element") && entry["element"].is_string())
    {
        if (!ParameterValue::element(*p, entry["element"].get<std::string>(), value, error))
            return false;
        out = {p->index, value};
        return true;
    }
    if (!entry.contains("value") || !entry["value"].is_number())
    {
        error = "\"" + name + "\" has no numeric \"value\"";
        return false;
    }
    const double number = entry["value"].get<double>();
    // A look holds every value, those left at the module's own default too.
    if (!ParameterValue::isDefault(*p, number) && !ParameterValue::check(*p, number, error))
        return false;
    // The pair carries the parameter's own index, not the entry's position in the list.
    out = {p->index, static_cast<float>(number)};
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
    // Values are matched to parameters by position, and the loop stops at the shorter vector.
    for (std::size_t i = 0; i < parameters.size() && i < values.size(); ++i)
    {
        const auto& p = parameters[i];
        if (!ParameterValue::carriesNumber(p))
            continue;
        nlohmann::json entry = {
            {"index", p.index}, {"name", p.name}, {"type", LoadedModule::typeName(p.type)}, {"value", values[i]}};
        // Only an element whose value equals the parameter's value exactly is named; with no match
        // the entry carries no "element" and read() uses "value".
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
    // trunc replaces any existing file at path.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << write(identifier, moduleName, parameters, values);
    file.close();
    // Checked after close() so that a failure while flushing is also caught.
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
    // Parsing without exceptions: malformed text yields a discarded value instead of throwing.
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
    // A missing or non-string identifier reads as an empty string and is compared like any other.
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
    // Built in a local so that values changes only once every entry has passed.
    std::vector<std::pair<FFUInt32, float>> result;
    for (const auto& entry : look["parameters"])
    {
        std::pair<FFUInt32, float> value;
        // The first bad entry ends the read with that entry's message.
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

std::string Look::savedName(const std::string& path)
{
    const std::filesystem::path file(path);
    // "neon" becomes "neon.json", while "neon.look", a path with no file name such as "looks/",
    // and an empty path come back unchanged.
    if (path.empty() || file.has_extension() || !file.has_filename())
        return path;
    return path + ".json";
}
