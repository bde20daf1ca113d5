// One of skeinfly-check's rows run on a module in the test's own process,
// exactly as the program's process for the row runs it (RowBody), and what
// it found: so that the tests put Skeinfly through the very rows any
// plug-in is put through, on Linux and under Wine alike.
#pragma once

#include "RowResult.h"

#include <string>
#include <vector>

class InProcessRow
{
public:
    // sets: values every instance starts with, as --set gives them.
    static RowResult run(const std::string& row, const std::string& module, const std::vector<std::string>& sets = {});
    // The verdict and every finding, for a failure message.
    static std::string describe(const RowResult& result);
};
