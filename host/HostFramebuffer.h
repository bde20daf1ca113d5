// The framebuffer a host draws an effect into: an RGBA8 texture behind a
// framebuffer object. A headless context has no default framebuffer, so
// every host here (tests, benchmarks, the soak) brings one.
#pragma once

#include <epoxy/gl.h>

class HostFramebuffer
{
public:
    HostFramebuffer() = default;
    ~HostFramebuffer() = default;
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    // Creates it, binds it for drawing and reading and sets the viewport to
    // its size, as a host does before a frame. False if it is not complete.
    bool create(int width, int height);
    // Deletes the GL objects (context current); harmless twice.
    void release();

    GLuint framebuffer() const { return framebufferName; }
    GLuint texture() const { return textureName; }

private:
    GLuint framebufferName = 0;
    GLuint textureName = 0;
};
