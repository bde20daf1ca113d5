// The parameter table as a host reads it to build its controls: names
// within the 16 bytes a host reads and printable, known types, finite
// ranges, defaults within them, option elements named and valued within the
// range, file extensions, groups within their buffers. Names a host cannot
// tell apart, defaults that match no option element and types this checker
// does not know are warnings.
#pragma once

#include "CheckRow.h"

class ParametersRow : public CheckRow
{
public:
    std::string name() const override { return "parameters"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
};
