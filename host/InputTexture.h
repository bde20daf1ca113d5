// An input as a host hands it to an effect: an RGBA8 texture and the
// FFGLTextureStruct record that names it. The picture fills the lower-left
// width x height texels; a hardware size larger than the picture (a
// power-of-two texture, as older hosts make) leaves the rest black. Every
// host-side program and test makes its input textures here.
#pragma once

#include "FFGL.h"

#include <epoxy/gl.h>

class InputTexture
{
public:
    InputTexture() = default;
    ~InputTexture() = default;
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // width x height RGBA8 texels, tightly packed, bottom row first (context
    // current); null leaves them black. filter is the minifying and
    // magnifying filter.
    void create(int width, int height, const unsigned char* rgba, GLenum filter = GL_NEAREST);
    // The same in a texture of hardwareWidth x hardwareHeight texels.
    void create(int width, int height, int hardwareWidth, int hardwareHeight, const unsigned char* rgba, GLenum filter);
    // Any picture with width(), height() and rgba() (RGBA8, bottom row first).
    template <typename Picture> void create(const Picture& picture, GLenum filter = GL_NEAREST)
    {
        create(picture.width(), picture.height(), picture.rgba().data(), filter);
    }
    // Replaces the picture's texels (same size as at create).
    void update(const unsigned char* rgba);
    // Deletes the texture (context current); harmless twice.
    void release();

    const FFGLTextureStruct& record() const { return texture; }

    // A texture of width x height RGBA8 texels from rgba (bottom row first;
    // null leaves them black). The caller owns it.
    static GLuint upload(int width, int height, const unsigned char* rgba, GLenum filter);

    // The smallest power of two not below value.
    static int nextPowerOfTwo(int value);

private:
    FFGLTextureStruct texture{};
};
