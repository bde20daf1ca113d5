// The framebuffer a host draws an effect into: an RGBA8 texture behind a
// framebuffer object, with a depth-stencil buffer when asked for. A headless
// context has no default framebuffer, so every host here (the renderer, the
// soak, the fuzzer, tests and benchmarks) brings one.
#pragma once

#include <epoxy/gl.h>

class HostFramebuffer
{
public:
    HostFramebuffer() = default;
    ~HostFramebuffer() = default;
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    // Creates it and binds it as bind() does. withDepthStencil adds a
    // depth-stencil buffer, as a VJ host's render target has. False if it is
    // not complete; status() then says why.
    bool create(int width, int height, bool withDepthStencil = false);
    // Binds it for drawing and reading and sets the viewport to its size: the
    // state a host sets before each frame.
    void bind() const;
    // Deletes the GL objects (context current); harmless twice and after a
    // create that failed half-way.
    void release();

    GLuint framebuffer() const { return framebufferName; }
    GLuint texture() const { return textureName; }
    // 0 without a depth-stencil buffer.
    GLuint depthStencil() const { return depthStencilName; }
    // glCheckFramebufferStatus at the end of the last create.
    GLenum status() const { return lastStatus; }

private:
    GLuint framebufferName = 0;
    GLuint textureName = 0;
    GLuint depthStencilName = 0;
    GLenum lastStatus = 0;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
};
