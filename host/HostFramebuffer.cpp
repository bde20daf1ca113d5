/*
 * Builds and frees a framebuffer object with its RGBA8 colour texture and an optional
 * depth-stencil renderbuffer. create records the size that bind uses for the viewport.
 */
#include "HostFramebuffer.h"

bool HostFramebuffer::create(int width, int height, bool withDepthStencil)
{
    // Any earlier objects are deleted first, so calling create again replaces them.
    release();
    framebufferWidth = width;
    framebufferHeight = height;
    glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
    // A null pointer allocates the storage without filling it; the first frame clears it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Complete without mipmaps, so that a host can draw its output later.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture is unbound so that no texture binding is left pointing at it.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (withDepthStencil)
    {
        glGenRenderbuffers(1, &depthStencilName);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencilName);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    glGenFramebuffers(1, &framebufferName);
    bind();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName, 0);
    if (withDepthStencil)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilName);
    // The status is kept for status(), and the framebuffer stays bound even when it is incomplete.
    lastStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    return lastStatus == GL_FRAMEBUFFER_COMPLETE;
}

void HostFramebuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferName);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
}

void HostFramebuffer::release()
{
    if (framebufferName != 0)
        glDeleteFramebuffers(1, &framebufferName);
    if (depthStencilName != 0)
        glDeleteRenderbuffers(1, &depthStencilName);
    if (textureName != 0)
        glDeleteTextures(1, &textureName);
    // The names are zeroed, so a second release deletes nothing.
    framebufferName = 0;
    depthStencilName = 0;
    textureName = 0;
}
