// The full-screen quad: two triangles over clip space, position at attribute
// location 0 and texture coordinate at location 1, (0, 0) at the bottom left.
#pragma once

#include <epoxy/gl.h>

class ScreenQuad
{
public:
    // The attribute locations the quad feeds.
    static constexpr GLuint positionAttribute = 0;
    static constexpr GLuint texcoordAttribute = 1;

    ScreenQuad() = default;
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    // False, with both names 0, when GL cannot give a name.
    bool create();
    // Draws with whatever program is current; nothing without a quad.
    void draw() const;
    // Harmless after a partial create and when called twice.
    void release();

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
};
