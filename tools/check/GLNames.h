// The names of the GL enumerations a report shows (blend functions, compare
// functions, texture units, filters...), so that evidence reads
// "GL_SRC_ALPHA" rather than 770.
#pragma once

#include <epoxy/gl.h>

#include <string>

class GLNames
{
public:
    // "GL_SRC_ALPHA"; "0x0302" for an enumeration it does not know. Zero
    // means GL_NONE or GL_ZERO depending on the state: zero names it.
    static std::string of(GLenum value, const char* zero = "GL_NONE");
};
