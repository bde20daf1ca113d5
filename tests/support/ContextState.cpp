#include "ContextState.h"

#include <gtest/gtest.h>

ContextState ContextState::read(const WholeState::HostObjects& objects)
{
    ContextState s;
    s.state = WholeState::read(objects);
    return s;
}

void ContextState::expectDefaultState(const std::string& after) const
{
    // Compared with itself, only the default state can be found wanting.
    for (const auto& finding : state.handBackFindings(state, after, true))
        ADD_FAILURE() << finding.text;
}

void ContextState::expectHandedBack(const ContextState& before, const std::string& after) const
{
    for (const auto& finding : state.handBackFindings(before.state, after, true))
        ADD_FAILURE() << finding.text;
}

void ContextState::expectHostStateKept(const ContextState& before, const std::string& after) const
{
    // A call that draws nothing may leave the default state as the host had it.
    for (const auto& finding : state.handBackFindings(before.state, after, false))
        ADD_FAILURE() << finding.text;
}
