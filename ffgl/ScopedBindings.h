// Scoped GL bindings: each binds on construction and binds 0 on destruction,
// so a plug-in hands the host's context back without its objects bound.
// Only framebuffer bindings are saved and put back: the host owns those.
#pragma once

#include <epoxy/gl.h>

namespace ffglex
{
class ScopedVAOBinding
{
public:
    explicit ScopedVAOBinding(GLuint vertexArray) { glBindVertexArray(vertexArray); }
    ~ScopedVAOBinding() { glBindVertexArray(0); }
    ScopedVAOBinding(const ScopedVAOBinding&) = delete;
    ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;
};

class ScopedBufferBinding
{
public:
    ScopedBufferBinding(GLenum target, GLuint buffer) : target(target) { glBindBuffer(target, buffer); }
    ~ScopedBufferBinding() { glBindBuffer(target, 0); }
    ScopedBufferBinding(const ScopedBufferBinding&) = delete;
    ScopedBufferBinding& operator=(const ScopedBufferBinding&) = delete;

private:
    GLenum target;
};

class ScopedTextureBinding
{
public:
    ScopedTextureBinding(GLenum target, GLuint texture) : target(target) { glBindTexture(target, texture); }
    ~ScopedTextureBinding() { glBindTexture(target, 0); }
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    GLenum target;
};

class ScopedRenderbufferBinding
{
public:
    explicit ScopedRenderbufferBinding(GLuint renderbuffer) { glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer); }
    ~ScopedRenderbufferBinding() { glBindRenderbuffer(GL_RENDERBUFFER, 0); }
    ScopedRenderbufferBinding(const ScopedRenderbufferBinding&) = delete;
    ScopedRenderbufferBinding& operator=(const ScopedRenderbufferBinding&) = delete;
};

class ScopedShaderBinding
{
public:
    explicit ScopedShaderBinding(GLuint program) { glUseProgram(program); }
    ~ScopedShaderBinding() { glUseProgram(0); }
    ScopedShaderBinding(const ScopedShaderBinding&) = delete;
    ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
};

// Binds a framebuffer to GL_FRAMEBUFFER and puts the draw and read bindings
// back as they were, draw first.
class ScopedFBOBinding
{
public:
    explicit ScopedFBOBinding(GLuint framebuffer)
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFBOBinding()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    }
    ScopedFBOBinding(const ScopedFBOBinding&) = delete;
    ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

private:
    GLint previousDraw = 0;
    GLint previousRead = 0;
};
} // namespace ffglex
