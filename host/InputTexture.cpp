#include "InputTexture.h"

#include <array>
#include <cstddef>
#include <vector>

namespace
{
// The unpack state of GL's defaults with rows packed tightly, whatever the
// caller (a host under test, a hostile-state fixture) left set, and the
// caller's own state back afterwards.
class TightUnpack
{
public:
    TightUnpack()
    {
        for (std::size_t k = 0; k < parameters.size(); ++k)
        {
            glGetIntegerv(parameters[k], &previous[k]);
            glPixelStorei(parameters[k], parameters[k] == GL_UNPACK_ALIGNMENT ? 1 : 0);
        }
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &previousBuffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~TightUnpack()
    {
        for (std::size_t k = 0; k < parameters.size(); ++k)
            glPixelStorei(parameters[k], previous[k]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(previousBuffer));
    }
    TightUnpack(const TightUnpack&) = delete;
    TightUnpack& operator=(const TightUnpack&) = delete;

private:
    static constexpr std::array<GLenum, 8> parameters = {
        GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH,  GL_UNPACK_IMAGE_HEIGHT,
        GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_IMAGES, GL_UNPACK_ALIGNMENT};
    std::array<GLint, 8> previous{};
    GLint previousBuffer = 0;
};
} // namespace

void InputTexture::create(int width, int height, const unsigned char* rgba, GLenum filter)
{
    create(width, height, width, height, rgba, filter);
}

void InputTexture::create(int width, int height, int hardwareWidth, int hardwareHeight, const unsigned char* rgba,
                          GLenum filter)
{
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
        const TightUnpack unpack;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture.Width),
                        static_cast<GLsizei>(texture.Height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void InputTexture::release()
{
    if (texture.Handle != 0)
    {
        GLuint name = texture.Handle;
        glDeleteTextures(1, &name);
    }
    texture = {};
}

GLuint InputTexture::upload(int width, int height, const unsigned char* rgba, GLenum filter)
{
    // Black rather than undefined, so that a module that reads past the
    // picture sees black.
    std::vector<unsigned char> black;
    if (rgba == nullptr)
    {
        black.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        rgba = black.data();
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    {
        const TightUnpack unpack;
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
    while (result < value)
        result <<= 1;
    return result;
}
