/*
 * Builds an off-screen framebuffer with a depth renderbuffer and a colour texture of the same
 * size. Each name is created in turn, and the first failure releases everything made so far.
 * Bindings go through scoped guards, so the caller's state returns when each block ends.
 * textureInfo() reports the size as both image and hardware size.
 */
#include "RenderTarget.h"

#include "ScopedBindings.h"

bool RenderTarget::create(GLuint width, GLuint height, GLenum internalFormat)
{
    // Checked before any field is written, so a second create leaves the working target and its
    // size as they were.
    if (framebufferName != 0)
        return false;

    targetWidth = width;
    targetHeight = height;
    format = internalFormat;

    glGenFramebuffers(1, &framebufferName);
    if (framebufferName == 0)
    {
        // release() deletes only names that are not 0, so it cleans up whatever this partial
        // set-up made.
        release();
        return false;
    }

    glGenRenderbuffers(1, &depthBufferName);
    if (depthBufferName == 0)
    {
        release();
        return false;
    }
    {
        ffglex::ScopedRenderbufferBinding binding(depthBufferName);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
    }

    glGenTextures(1, &textureName);
    if (textureName == 0)
    {
        release();
        return false;
    }
    {
        ffglex::ScopedTextureBinding binding(GL_TEXTURE_2D, textureName);
        // Without data the texels stay undefined, unless a host left a buffer
        // on the unpack target: then they would be read from it.
        ffglex::ScopedPixelStore pixelStore;
        // GL_RGBA8 gets an unsigned-byte type and every other format a float type; with no data,
        // the type only has to suit the format.
        const GLenum pixelType = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, GL_RGBA, pixelType, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    ffglex::ScopedFBOBinding fboBinding(framebufferName);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBufferName);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName, 0);
    // An incomplete framebuffer is released along with its texture and renderbuffer; the binding
    // guard still restores the caller's framebuffer afterwards.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        release();
        return false;
    }
    return true;
}

void RenderTarget::release()
{
    targetWidth = 0;
    targetHeight = 0;
    if (framebufferName != 0)
        glDeleteFramebuffers(1, &framebufferName);
    framebufferName = 0;
    if (depthBufferName != 0)
        glDeleteRenderbuffers(1, &depthBufferName);
    depthBufferName = 0;
    if (textureName != 0)
        glDeleteTextures(1, &textureName);
    textureName = 0;
}

FFGLTextureStruct RenderTarget::textureInfo() const
{
    return {targetWidth, targetHeight, targetWidth, targetHeight, textureName};
}
