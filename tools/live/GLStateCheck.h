// The FFGL default state a host hands an effect, and the check after a frame
// that the effect left it so (--debug-state logs what differs).
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

class GLStateCheck
{
public:
    // Sets the FFGL default state (FFGLDefaultState.h), no stencil test and
    // the pixel-store alignments at 4, as every host here does
    // (HostStateBracket::setEffectDefaults).
    static void setDefaults();
    // Records the state to compare with (after setDefaults and binding the
    // host framebuffer).
    void record();
    // What differs from the recorded state, one text per item
    // ("blending 0 -> 1").
    std::vector<std::string> changes() const;

private:
    struct Item
    {
        std::string name;
        std::vector<GLint> values;
    };
    struct Values
    {
        std::vector<Item> items;
    };
    static Values read();
    Values recorded;
};
