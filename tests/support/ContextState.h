// The whole state of the current context as skeinfly-check reads it
// (WholeState: the FFGL default state from its one table, and everything
// else a plug-in could change, which is the host's own), with the checks a
// test makes of what a call handed back, as GoogleTest failures.
#pragma once

#include "WholeState.h"

#include <string>

class ContextState
{
public:
    // Reads the current context; the host objects' own state counts too.
    static ContextState read(const WholeState::HostObjects& objects = {});

    // Fails the test for each item of the default state not at FFGL's
    // default; after names the call, for the message.
    void expectDefaultState(const std::string& after) const;
    // Fails it for each item outside the default state that differs from
    // before: the host's own state, which an effect hands back as it was.
    void expectHostStateKept(const ContextState& before, const std::string& after) const;
    // Both: what a call that draws hands back.
    void expectHandedBack(const ContextState& before, const std::string& after) const;

    const WholeState& whole() const { return state; }

private:
    WholeState state;
};
