// The rows of the check, in the order they run and are reported: the one
// place that lists them.
#pragma once

#include "CheckRow.h"

#include <string>
#include <vector>

class RowTable
{
public:
    static const std::vector<const CheckRow*>& rows();
    // Null when no row has that name.
    static const CheckRow* find(const std::string& name);

    // The step before the rows, in a process of its own too: the module
    // loaded, its identity read and the context described.
    static constexpr const char* loadRow = "load";
};
