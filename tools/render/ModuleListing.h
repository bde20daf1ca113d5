// --list: the module's identity and parameter table as a host receives them.
#pragma once

#include "LoadedModule.h"

#include <string>
#include <vector>

class ModuleListing
{
public:
    static std::string identity(const LoadedModule& module);
    static std::string parameterTable(const std::vector<LoadedModule::Parameter>& parameters);
    // A value as the table prints it: shortest text that reads back as the
    // same float.
    static std::string number(float value);
};
