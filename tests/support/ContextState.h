// What an effect could change in its host's context, read from the current
// context: the FFGL default state (what a host is promised whenever a
// plug-in returns) and, outside it, state that the host owns and must get
// back exactly as it left it.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

class ContextState
{
public:
    // Reads the current context. It changes the active texture unit to read
    // each unit's bindings, and puts it back.
    static ContextState read();

    // Fails the test for each item of the default state not at FFGL's
    // default; after names the call, for the message.
    void expectDefaultState(const std::string& after) const;
    // Fails it for each item outside the default state that differs from
    // before: the host's own state, which an effect hands back as it was.
    void expectHostStateKept(const ContextState& before, const std::string& after) const;
    // Both: what a call that draws hands back.
    void expectHandedBack(const ContextState& before, const std::string& after) const;

    struct Item
    {
        std::string name;
        std::vector<GLint> values;
        // Part of the default state, which values must equal; empty for the
        // host's own state.
        std::vector<GLint> defaultValues;
    };
    const std::vector<Item>& items() const { return state; }

private:
    std::vector<Item> state;
};
