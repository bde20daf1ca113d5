/*
 * Owns one GL texture built from a test picture or raw RGBA bytes; creating again releases the
 * previous one first, and upload also serves callers that keep the name themselves.
 */
#include "InputTexture.h"

#include "ScopedBindings.h"
#include "TestPicture.h"

void InputTexture::create(const TestPicture& picture, GLenum filter)
{
    create(picture.width(), picture.height(), picture.rgba().data(), filter);
}

void InputTexture::create(int width, int height, const unsigned char* rgba, GLenum filter)
{
    // Releasing first means recreating never leaves the old texture behind.
    release();
    const auto w = static_cast<FFUInt32>(width);
    const auto h = static_cast<FFUInt32>(height);
    texture = {w, h, w, h, upload(width, height, rgba, filter)};
}

void InputTexture::release()
{
    if (texture.Handle != 0)
    {
        GLuint name = texture.Handle;
        glDeleteTextures(1, &name);
    }
    // Resetting to empty makes a second release do nothing.
    texture = {};
}

GLuint InputTexture::upload(int width, int height, const unsigned char* rgba, GLenum filter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    {
        // Rows of any width are tightly packed, read from rgba itself.
        const ffglex::ScopedPixelStore pixelStore;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    // Filters are set after the upload; a filter without mipmaps needs only level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    // The 2D binding is left at 0, not at the caller's previous texture.
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}
