/*
 * Describes a loaded module twice over: as text, through identity() and parameterTable(), and as
 * JSON through json(). Both print every float through number(), the shortest form that reads back
 * as the same float, and both show an FF_FAIL capability answer as absent ("no answer", or null in
 * JSON). The text table follows ParameterSections::order with a heading per group; the JSON lists
 * parameters in their given order.
 */
#include "ModuleListing.h"

#include "ParameterSections.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
std::string padded(const std::string& text, std::size_t width)
{
    // Text at or past the width gets one space, so columns never run together: "abc" at width 4
    // becomes "abc ", and "abcdef" at width 4 becomes "abcdef ".
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// The value as the text listing prints it, so that JSON shows 0.2 where
// the float's full expansion would show 0.20000000298023224.
double jsonNumber(float value)
{
    // 0.2f prints as "0.2" in number(), and strtod turns that into the double 0.2.
    return std::strtod(ModuleListing::number(value).c_str(), nullptr);
}

nlohmann::json capabilityValue(FFUInt32 answer)
{
    return answer == FF_FAIL ? nlohmann::json() : nlohmann::json(answer);
}

std::string capabilityText(FFUInt32 answer)
{
    if (answer == FF_FAIL)
        return "no answer";
    return std::to_string(answer);
}
} // namespace

std::string ModuleListing::number(float value)
{
    char text[32];
    // Tries 1 to 9 significant digits and keeps the first text that reads back as the same float:
    // 0.2f stops at "%.1g", "0.2". Nine digits round-trip any finite float; NaN never compares
    // equal, so it ends at nine.
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

std::string ModuleListing::identity(const LoadedModule& module)
{
    std::ostringstream out;
    const PluginInfoStruct* info = module.info();
    const PluginExtendedInfoStruct* extended = module.extendedInfo();
    if (info != nullptr)
    {
        // The name and identifier are fixed-size character fields of 16 and 4, and fieldText() is
        // given those sizes.
        out << "Name:        " << LoadedModule::fieldText(info->PluginName, 16) << "\n";
        out << "Identifier:  " << LoadedModule::fieldText(info->PluginUniqueID, 4) << "\n";
        out << "Type:        " << LoadedModule::pluginTypeName(info->PluginType) << "\n";
        out << "FFGL API:    " << info->APIMajorVersion << "." << info->APIMinorVersion << "\n";
    }
    if (extended != nullptr)
    {
        out << "Version:     " << extended->PluginMajorVersion << "." << extended->PluginMinorVersion << "\n";
        out << "Description: " << (extended->Description != nullptr ? extended->Description : "") << "\n";
        out << "About:       " << (extended->About != nullptr ? extended->About : "") << "\n";
    }
    out << "Inputs:      " << capabilityText(module.capability(FF_CAP_MINIMUM_INPUT_FRAMES)) << " to "
        << capabilityText(module.capability(FF_CAP_MAXIMUM_INPUT_FRAMES)) << "\n";
    // Only FF_SUPPORTED counts as used; every other answer, FF_FAIL included, reads "not used".
    out << "Host time:   " << (module.capability(FF_CAP_SET_TIME) == FF_SUPPORTED ? "used" : "not used") << "\n";
    FFUInt32 width = 0, height = 0;
    out << "Thumbnail:   "
        << (module.thumbnailSize(width, height) ? std::to_string(width) + "x" + std::to_string(height) : "none")
        << "\n";
    return out.str();
}

std::string ModuleListing::parameterTable(const std::vector<LoadedModule::Parameter>& parameters)
{
    std::ostringstream out;
    out << "Parameters:  " << parameters.size() << "\n";
    out << "  " << padded("#", 4) << padded("name", 19) << padded("type", 18) << padded("default", 11) << "range\n";
    // group points at the previous row's group. A heading is printed when a non-empty group
    // differs from it, so an ungrouped row between two rows of one group makes the heading appear
    // again.
    const std::string* group = nullptr;
    for (const std::size_t i : ParameterSections::order(parameters))
    {
        const auto& p = parameters[i];
        if (!p.group.empty() && (group == nullptr || *group != p.group))
            out << "  " << p.group << "\n";
        group = &p.group;
        out << "  " << padded(std::to_string(p.index), 4) << padded("\"" + p.name + "\"", 19)
            << padded(LoadedModule::typeName(p.type) + " (" + std::to_string(p.type) + ")", 18)
            << padded(number(p.defaultValue), 11) << number(p.minimum) << " to " << number(p.maximum)
            << (p.visible ? "" : "  hidden");
        // Buffer parameters also show how many values they hold and their usage.
        if (p.type == FF_TYPE_BUFFER)
            out << "  " << p.elementCount << " values, " << LoadedModule::usageName(p.usage);
        if (p.label && !p.label->empty())
            out << "  shown as \"" << *p.label << "\"";
        out << "\n";
        // Each named element with its value, indented beneath its parameter.
        for (std::size_t e = 0; e < p.elements.size(); ++e)
            out << "        element " << e << ": \"" << p.elements[e].first << "\" = " << number(p.elements[e].second)
                << "\n";
    }
    return out.str();
}

std::string ModuleListing::json(const std::string& modulePath, const LoadedModule& module,
                                const std::vector<LoadedModule::Parameter>& parameters)
{
    // ordered_json keeps keys in the order they are set, so the output reads like the text
    // listing.
    nlohmann::ordered_json out;
    out["module"] = modulePath;
    // An object from the start, so a module without either info struct shows {} rather than null.
    nlohmann::ordered_json identity = nlohmann::ordered_json::object();
    if (const PluginInfoStruct* info = module.info())
    {
        identity["name"] = LoadedModule::fieldText(info->PluginName, 16);
        identity["identifier"] = LoadedModule::fieldText(info->PluginUniqueID, 4);
        identity["type"] = LoadedModule::pluginTypeName(info->PluginType);
        identity["api"] = std::to_string(info->APIMajorVersion) + "." + std::to_string(info->APIMinorVersion);
    }
    if (const PluginExtendedInfoStruct* extended = module.extendedInfo())
    {
        identity["version"] =
            std::to_string(extended->PluginMajorVersion) + "." + std::to_string(extended->PluginMinorVersion);
        identity["description"] = extended->Description != nullptr ? extended->Description : "";
        identity["about"] = extended->About != nullptr ? extended->About : "";
    }
    out["identity"] = identity;
    out["inputs"] = {{"minimum", capabilityValue(module.capability(FF_CAP_MINIMUM_INPUT_FRAMES))},
                     {"maximum", capabilityValue(module.capability(FF_CAP_MAXIMUM_INPUT_FRAMES))}};
    out["hostTime"] = module.capability(FF_CAP_SET_TIME) == FF_SUPPORTED;
    FFUInt32 width = 0, height = 0;
    out["thumbnail"] = module.thumbnailSize(width, height)
                           ? nlohmann::ordered_json({{"width", width}, {"height", height}})
                           : nlohmann::ordered_json();
    nlohmann::ordered_json table = nlohmann::ordered_json::array();
    for (const auto& p : parameters)
    {
        nlohmann::ordered_json elements = nlohmann::ordered_json::array();
        for (const auto& [name, value] : p.elements)
            elements.push_back({{"name", name}, {"value", jsonNumber(value)}});
        table.push_back({{"index", p.index},
                         {"name", p.name},
                         {"label", p.label ? nlohmann::ordered_json(*p.label) : nlohmann::ordered_json()},
                         {"group", p.group},
                         {"type", LoadedModule::typeName(p.type)},
                         {"typeCode", p.type},
                         {"usage", LoadedModule::usageName(p.usage)},
                         {"usageCode", p.usage},
                         {"elementCount", p.elementCount},
                         {"default", jsonNumber(p.defaultValue)},
                         {"minimum", jsonNumber(p.minimum)},
                         {"maximum", jsonNumber(p.maximum)},
                         {"visible", p.visible},
                         {"elements", elements}});
    }
    out["parameters"] = table;
    // Indented by two spaces, with a closing newline.
    return out.dump(2) + "\n";
}
