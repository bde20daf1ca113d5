// Every state a 3.2 core context can report, read from the current context:
// the FFGL default state (one table, ffgl/FFGLDefaultState.h, with FFGL's
// default for each item) and everything else a plug-in could change in its
// host's context, which is the host's own: bindings on every texture unit,
// capabilities, the stencil, depth, blend and clear values, the pixel store,
// buffer bindings (indexed ones too), queries left running, hints, the debug
// callback, and the state of the host's own textures and framebuffers. A
// call is judged by comparing the state before and after it: the default
// state must come back as FFGL's default, everything else as the host left
// it, so that an item the default table forgets is still caught.
//
// Items a driver does not report (an error on the first read) are left out,
// so reading raises no GL error.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

class WholeState
{
public:
    enum class Shown
    {
        number,
        flag,        // on or off
        boolean,     // true or false (masks)
        enumeration, // GL_... names, 0 as GL_NONE
        blendFactor, // GL_... names, 0 as GL_ZERO
        floating,
        address,
    };

    struct Item
    {
        std::string name;
        Shown shown = Shown::number;
        std::vector<double> values;
        // FFGL's default, for an item of the default state; empty for the
        // host's own state.
        std::vector<double> defaults;
    };

    // The host's own objects whose state counts as the host's too: the
    // textures it hands a plug-in and the framebuffers it draws into.
    struct HostObjects
    {
        std::vector<GLuint> textures;
        std::vector<GLuint> framebuffers;
    };

    static WholeState read(const HostObjects& objects = {});

    const std::vector<Item>& items() const { return state; }

    // What a call handed back other than it should, one finding per item:
    // an item of the default state not at FFGL's default (after a call
    // that does not draw, the host's own value is as good), any other item
    // not as the host left it.
    struct Finding
    {
        std::string item;
        std::string text;
    };
    std::vector<Finding> handBackFindings(const WholeState& before, const std::string& call, bool draws) const;

    // Values as the report shows them.
    static std::string shown(Shown how, const std::vector<double>& values);

private:
    std::vector<Item> state;
};
