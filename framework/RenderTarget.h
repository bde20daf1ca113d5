// An off-screen target: a colour texture and a depth buffer in one
// framebuffer. Held by name; destroying it deletes nothing, release() does.
#pragma once

#include "FFGL.h"

#include <epoxy/gl.h>

class RenderTarget
{
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // True when the framebuffer is complete. Fails without a change when a
    // framebuffer already exists; any other failure leaves a released target.
    // The caller's draw and read framebuffers, renderbuffer binding and
    // pixel-store state stay as they were.
    bool create(GLuint width, GLuint height, GLenum internalFormat);
    void release();

    GLuint width() const { return targetWidth; }
    GLuint height() const { return targetHeight; }
    GLenum internalFormat() const { return format; }
    GLuint framebuffer() const { return framebufferName; }
    GLuint depthBuffer() const { return depthBufferName; }
    GLuint texture() const { return textureName; }
    // The texture has no padding: hardware size equals size.
    FFGLTextureStruct textureInfo() const;

private:
    GLuint targetWidth = 0;
    GLuint targetHeight = 0;
    GLenum format = 0;
    GLuint framebufferName = 0;
    GLuint depthBufferName = 0;
    GLuint textureName = 0;
};
