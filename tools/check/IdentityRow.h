// The plug-in's identity as a host reads it when it scans its plug-in
// folder: code 0 (API version, type, the four-character identifier, the
// 16-byte name), code 13 (version, description, about), the short name
// (33) and the inputs it says it takes (capabilities 10 and 11), which must
// fit its type.
#pragma once

#include "CheckRow.h"

class IdentityRow : public CheckRow
{
public:
    std::string name() const override { return "identity"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
};
