// The order a host shows a module's parameters in: each group's parameters
// together under one heading, where the group first appears. A module may
// append a parameter to an earlier group (the IDs that hosts stored cannot
// move), and it belongs with the rest of that group. Parameters without a
// group keep their places.
#pragma once

#include "LoadedModule.h"

#include <cstddef>
#include <vector>

class ParameterSections
{
public:
    // Positions into parameters, each once: the module's order with every
    // group's later members moved up to follow its earlier ones.
    static std::vector<std::size_t> order(const std::vector<LoadedModule::Parameter>& parameters);
};
