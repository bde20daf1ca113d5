#include "ModuleListing.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
std::string padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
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
    out << "Host time:   " << (module.capability(FF_CAP_SET_TIME) == FF_SUPPORTED ? "used" : "not used") << "\n";
    return out.str();
}

std::string ModuleListing::parameterTable(const std::vector<LoadedModule::Parameter>& parameters)
{
    std::ostringstream out;
    out << "Parameters:  " << parameters.size() << "\n";
    out << "  " << padded("#", 4) << padded("name", 19) << padded("type", 18) << padded("default", 11) << "range\n";
    for (const auto& p : parameters)
    {
        out << "  " << padded(std::to_string(p.index), 4) << padded("\"" + p.name + "\"", 19)
            << padded(LoadedModule::typeName(p.type) + " (" + std::to_string(p.type) + ")", 18)
            << padded(number(p.defaultValue), 11) << number(p.minimum) << " to " << number(p.maximum)
            << (p.visible ? "" : "  hidden") << "\n";
        for (std::size_t e = 0; e < p.elements.size(); ++e)
            out << "        element " << e << ": \"" << p.elements[e].first << "\" = " << number(p.elements[e].second)
                << "\n";
    }
    return out.str();
}
