// --list: the module's identity and parameter table as a host receives them,
// as text for people and as JSON (--list --json) for scripts.
#pragma once

#include "LoadedModule.h"

#include <string>
#include <vector>

class ModuleListing
{
public:
    static std::string identity(const LoadedModule& module);
    // The table under a heading for each group, in the module's order but
    // for members appended to an earlier group, which join it.
    static std::string parameterTable(const std::vector<LoadedModule::Parameter>& parameters);
    // Both as one JSON document: "module" (the file), "identity" (name,
    // identifier, type, api, version, description, about), "inputs"
    // (minimum, maximum; null where the module gives no answer),
    // "hostTime", "thumbnail" (width, height; null when none is offered),
    // and "parameters": index, name, label (null when unknown), group,
    // type (its name), typeCode, usage (its name), usageCode, elementCount,
    // default, minimum, maximum, visible and elements (name, value), in the
    // module's order.
    static std::string json(const std::string& modulePath, const LoadedModule& module,
                            const std::vector<LoadedModule::Parameter>& parameters);
    // A value as the table prints it: shortest text that reads back as the
    // same float.
    static std::string number(float value);
};
