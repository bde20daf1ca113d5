/*
 * Makes and fills RGBA8 input textures. create allocates a black texture of the hardware size
 * through upload and records both sizes in the FFGLTextureStruct. It then writes the picture with
 * update into the lower-left corner. release deletes the texture and clears the record.
 */
#include "InputTexture.h"

#include "ScopedBindings.h"

#include <cstddef>
#include <vector>

void InputTexture::create(int width, int height, const unsigned char* rgba, GLenum filter)
{
    create(width, height, width, height, rgba, filter);
}

void InputTexture::create(int width, int height, int hardwareWidth, int hardwareHeight, const unsigned char* rgba,
                          GLenum filter)
{
    // Deletes any earlier texture first, so create may be called again without leaking it.
    release();
    const GLuint name = upload(hardwareWidth, hardwareHeight, nullptr, filter);
    texture = {static_cast<FFUInt32>(width), static_cast<FFUInt32>(height), static_cast<FFUInt32>(hardwareWidth),
               static_cast<FFUInt32>(hardwareHeight), name};
    if (rgba != nullptr)
        update(rgba);
}

void InputTexture::update(const unsigned char* rgba)
{
    glBindTexture(GL_TEXTURE_2D, texture.Handle);
    {
        // Rows tightly packed, read from rgba itself, whatever pixel-store
        // values and unpack buffer the caller (a host under test, a
        // hostile-state fixture) left; they come back afterwards.
        const ffglex::ScopedPixelStore pixelStore;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture.Width),
                        static_cast<GLsizei>(texture.Height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    // Leaves no texture bound to GL_TEXTURE_2D on the active unit.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void InputTexture::release()
{
    if (texture.Handle != 0)
    {
        GLuint name = texture.Handle;
        glDeleteTextures(1, &name);
    }
    // An all-zero record makes a second release skip the delete.
    texture = {};
}

GLuint InputTexture::upload(int width, int height, const unsigned char* rgba, GLenum filter)
{
    // Black rather than undefined, so that a module that reads past the
    // picture sees black.
    std::vector<unsigned char> black;
    if (rgba == nullptr)
    {
        // Four bytes per texel, multiplied in std::size_t rather than int.
        black.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        rgba = black.data();
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    {
        // Tight rows read from client memory, whatever pixel-store values and unpack buffer were
        // set before; they are put back at the end of the block.
        const ffglex::ScopedPixelStore pixelStore;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

int InputTexture::nextPowerOfTwo(int value)
{
    int result = 1;
    // Doubles from 1 until it reaches value: 100 gives 128, 64 stays 64, and any value up to 1
    // gives 1.
    while (result < value)
        result <<= 1;
    return result;
}
