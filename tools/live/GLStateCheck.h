// The FFGL default state a host hands an effect, and the check after a frame
// that the effect left it so (--debug-state logs what differs).
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

class GLStateCheck
{
public:
    // Sets the default state: no blending, depth, stencil, scissor or
    // culling; texture unit 0 active with nothing bound; no program, vertex
    // array or buffers; the colour mask open.
    static void setDefaults();
    // Records the state to compare with (after setDefaults and binding the
    // host framebuffer).
    void record();
    // What differs from the recorded state, one text per item ("GL_BLEND on").
    std::vector<std::string> changes() const;

private:
    struct Values
    {
        std::vector<GLint> numbers;
    };
    static Values read();
    Values recorded;
};
