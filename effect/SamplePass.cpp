#include "SamplePass.h"

#include "EffectBase.h"
#include "MainPassUniforms.h"
#include "ScopedBindings.h"

#include <algorithm>
#include <cmath>

namespace
{
// The largest multiple of 16 an int holds: a side beyond it could not be
// represented, let alone allocated.
constexpr double largestSide = 2147483632.0;

// One side of the sample: the viewport side times the scale, truncated, then
// rounded up to a multiple of 16 so that every read-back row is a whole number
// of 4-byte units. The float product is kept as it is; only what cannot be
// converted is held in: NaN and negative scales give no sample, and a scale
// above 1 gives the viewport side itself.
int sampleSide(FFUInt32 viewportSide, float scale)
{
    const float scaled = static_cast<float>(viewportSide) * scale;
    if (!(scaled >= 0.0f))
        return 0;
    const double n = static_cast<double>(scaled) >= static_cast<double>(viewportSide)
                         ? static_cast<double>(viewportSide)
                         : std::trunc(static_cast<double>(scaled));
    const double side = std::ceil(n * 0.0625) * 16.0;
    return static_cast<int>(side > largestSide ? largestSide : side);
}

} // namespace

void SamplePass::sampleSize(FFUInt32 viewportWidth, FFUInt32 viewportHeight, float sampleScale, int& sampleWidth,
                            int& sampleHeight)
{
    sampleWidth = sampleSide(viewportWidth, sampleScale);
    sampleHeight = sampleSide(viewportHeight, sampleScale);
}

void SamplePass::render(EffectBase& effect, const FFGLTextureStruct& input, float sampleScale, float sampleChannel)
{
    int sw = 0;
    int sh = 0;
    sampleSize(effect.viewportWidth(), effect.viewportHeight(), sampleScale, sw, sh);

    // A size GL cannot allocate would only leave errors in the host's
    // context; it is treated like an empty size: no target, no paths.
    GLint maxTextureSize = 0;
    GLint maxRenderbufferSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    const int maxSide = std::min(maxTextureSize, maxRenderbufferSize);
    if (sw > maxSide || sh > maxSide)
        sw = sh = 0;

    bool created = false;
    if (static_cast<GLuint>(sw) != sampleTarget.width() || static_cast<GLuint>(sh) != sampleTarget.height())
    {
        sampleTarget.release();
        if (sw > 0 && sh > 0)
            created = sampleTarget.create(static_cast<GLuint>(sw), static_cast<GLuint>(sh), GL_RGBA8);
    }

    // An incomplete target keeps no texture, so readBack finds nothing.
    if (sampleTarget.framebuffer() == 0)
        return;

    glBindFramebuffer(GL_FRAMEBUFFER, sampleTarget.framebuffer());

    const bool canDraw = effect.mainProgram().name() != 0;
    // A new texture holds undefined texels and the pass does not reach those
    // beyond the host's viewport; a pass that cannot draw must not leave the
    // previous picture to be traced again. Either way the sample starts empty.
    if (created || !canDraw)
    {
        const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, transparent);
    }

    if (canDraw)
    {
        // The sampling mode: the chosen channel against the threshold, the
        // viewport's picture scaled into the sample.
        glUseProgram(effect.mainProgram().name());
        effect.setPassUniform(mainpass::use, 0.0f);
        effect.setPassUniform(mainpass::type, sampleChannel);
        effect.setPassUniform(mainpass::zoom, static_cast<float>(effect.viewportWidth()) / static_cast<float>(sw),
                              static_cast<float>(effect.viewportHeight()) / static_cast<float>(sh));
        effect.drawThroughMainProgram(&input);
    }
}

SamplePass::Image SamplePass::readBack()
{
    // No target (a sample size of 0, or one that could not be completed):
    // there is no picture.
    const GLuint texture = sampleTarget.texture();
    if (texture == 0 || glIsTexture(texture) == GL_FALSE)
        return {};

    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0)
        return {};

    const std::size_t byteCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (readbackBuffer.size() < byteCount)
        readbackBuffer.resize(byteCount);

    // Rows tightly packed into the pass's own buffer, whatever the host's
    // pixel-store values and pack buffer; the host gets them back.
    ffglex::ScopedPixelStore pixelStore;
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, readbackBuffer.data());

    return {readbackBuffer.data(), width, height};
}

void SamplePass::release()
{
    sampleTarget.release();
}
