// An input as a host hands it to an effect: an RGBA8 texture and the
// FFGLTextureStruct record that names it (picture and hardware size alike).
#pragma once

#include "FFGL.h"

#include <epoxy/gl.h>

class TestPicture;

class InputTexture
{
public:
    InputTexture() = default;
    ~InputTexture() = default;
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // Uploads the picture (context current); filter is the minifying and
    // magnifying filter.
    void create(const TestPicture& picture, GLenum filter = GL_NEAREST);
    // The same for pixels from elsewhere: width x height RGBA8 texels,
    // tightly packed, bottom row first.
    void create(int width, int height, const unsigned char* rgba, GLenum filter = GL_NEAREST);
    // Deletes the texture (context current); harmless twice.
    void release();

    const FFGLTextureStruct& record() const { return texture; }

    // A texture of width x height RGBA8 texels from rgba (bottom row first;
    // null leaves them undefined). The caller owns it.
    static GLuint upload(int width, int height, const unsigned char* rgba, GLenum filter);

private:
    FFGLTextureStruct texture{};
};
