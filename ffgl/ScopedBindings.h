// Scoped GL bindings. Those of the FFGL default state (vertex array, buffers,
// textures, program) bind on construction and bind 0 on destruction, so a
// plug-in hands the host's context back without its objects bound. The rest
// is outside that state and the host owns it: framebuffer and renderbuffer
// bindings and the pixel-store state are saved and put back as they were.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>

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
    explicit ScopedRenderbufferBinding(GLuint renderbuffer)
    {
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    }
    ~ScopedRenderbufferBinding() { glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous)); }
    ScopedRenderbufferBinding(const ScopedRenderbufferBinding&) = delete;
    ScopedRenderbufferBinding& operator=(const ScopedRenderbufferBinding&) = delete;

private:
    GLint previous = 0;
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
// Tightly packed client memory for every transfer between GL and the
// program's own arrays: pixel-store values are not part of the state FFGL
// hosts promise, and a host's row length or skips would make a read-back
// write rows past the end of a buffer sized for the image; a buffer the host
// left on a pixel pack or unpack target would turn the pointer into an
// offset into the host's buffer. Sets every pack and unpack value to GL's
// default (alignment 1 instead of 4) and unbinds both pixel buffers; puts
// the host's values and buffers back on destruction.
class ScopedPixelStore
{
public:
    ScopedPixelStore()
    {
        for (std::size_t k = 0; k < parameters.size(); ++k)
        {
            glGetIntegerv(parameters[k], &previous[k]);
            const bool alignment = parameters[k] == GL_PACK_ALIGNMENT || parameters[k] == GL_UNPACK_ALIGNMENT;
            glPixelStorei(parameters[k], alignment ? 1 : 0);
        }
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPackBuffer);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &previousUnpackBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~ScopedPixelStore()
    {
        for (std::size_t k = 0; k < parameters.size(); ++k)
            glPixelStorei(parameters[k], previous[k]);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPackBuffer));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(previousUnpackBuffer));
    }
    ScopedPixelStore(const ScopedPixelStore&) = delete;
    ScopedPixelStore& operator=(const ScopedPixelStore&) = delete;

private:
    // Every pixel-store value of OpenGL 3.2 core (the byte-swapping and
    // bit-order values included: Mesa's core profiles take them at 3.2 and
    // 4.5 alike without an error).
    static constexpr std::array<GLenum, 16> parameters = {
        GL_PACK_SWAP_BYTES,    GL_PACK_LSB_FIRST,   GL_PACK_ROW_LENGTH,    GL_PACK_IMAGE_HEIGHT,
        GL_PACK_SKIP_PIXELS,   GL_PACK_SKIP_ROWS,   GL_PACK_SKIP_IMAGES,   GL_PACK_ALIGNMENT,
        GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH,  GL_UNPACK_IMAGE_HEIGHT,
        GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_IMAGES, GL_UNPACK_ALIGNMENT};
    std::array<GLint, 16> previous{};
    GLint previousPackBuffer = 0;
    GLint previousUnpackBuffer = 0;
};
} // namespace ffglex
