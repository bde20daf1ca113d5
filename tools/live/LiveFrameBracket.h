// The live host's bracket around code 17: the FFGL default state handed to
// the effect, and with --debug-state the check of what it left changed. The
// window draws with the same defaults afterwards, whatever the effect left.
#pragma once

#include "EffectInstance.h"
#include "GLStateCheck.h"

#include <string>
#include <vector>

class LiveFrameBracket : public EffectInstance::Bracket
{
public:
    explicit LiveFrameBracket(bool checkState) : checked(checkState) {}

    void beforeFrame() override;
    void afterFrame() override;
    // State the last frame left changed (empty unless checking).
    const std::vector<std::string>& stateChanges() const { return lastChanges; }

private:
    bool checked;
    GLStateCheck state;
    std::vector<std::string> lastChanges;
};
