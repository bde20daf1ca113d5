#include "SamplePass.h"

#include "EffectBase.h"
#include "MainPassUniforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void SamplePass::render(EffectBase& effect, const FFGLTextureStruct& input, float sampleScale, float sampleChannel,
                        bool edges)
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
        // Only the red channel is traced: a one-channel target is a quarter
        // of the bytes to store and to read back, and the read a plain copy.
        if (sw > 0 && sh > 0)
            created = sampleTarget.create(static_cast<GLuint>(sw), static_cast<GLuint>(sh), GL_R8);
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
        // The sampling mode: the chosen channel against the threshold (or
        // its levels, for edges), the viewport's picture scaled into the sample.
        glUseProgram(effect.mainProgram().name());
        effect.setPassUniform(mainpass::use, 0.0f);
        effect.setPassUniform(mainpass::type, sampleChannel);
        effect.setPassUniform(mainpass::edges, edges ? 1.0f : 0.0f);
        effect.setPassUniform(mainpass::zoom, static_cast<float>(effect.viewportWidth()) / static_cast<float>(sw),
                              static_cast<float>(effect.viewportHeight()) / static_cast<float>(sh));
        effect.drawThroughMainProgram(&input);
    }
}

void SamplePass::queueReadBack(std::uint32_t tag)
{
    // No target (a sample size of 0, or one that could not be completed):
    // there is no picture, and nothing older in flight matters any more.
    const GLuint framebuffer = sampleTarget.framebuffer();
    if (framebuffer == 0 || !ring.queueRead(framebuffer, static_cast<int>(sampleTarget.width()),
                                            static_cast<int>(sampleTarget.height()), tag))
    {
        ring.discardAll();
        emptyQueued = true;
        emptyTag = tag;
        return;
    }
    emptyQueued = false;
}

std::optional<SamplePass::Sample> SamplePass::takeSample(bool wait)
{
    if (emptyQueued)
    {
        emptyQueued = false;
        const bool changed = readbackWidth != 0 || readbackHeight != 0;
        readbackWidth = readbackHeight = 0;
        return Sample{{}, emptyTag, changed};
    }

    const PixelPackRing::Landed landed = ring.takeLatest(wait);
    if (!landed)
        return std::nullopt;
    const PixelPackRing::Pixels& pixels = landed.pixels();
    const std::size_t byteCount = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height);
    // A still picture comes back byte for byte the same; only a change is
    // copied (and, by the caller, traced).
    const bool changed = pixels.width != readbackWidth || pixels.height != readbackHeight ||
                         std::memcmp(pixels.bytes, readbackBuffer.data(), byteCount) != 0;
    if (changed)
    {
        readbackBuffer.assign(pixels.bytes, pixels.bytes + byteCount);
        readbackWidth = pixels.width;
        readbackHeight = pixels.height;
    }
    return Sample{{readbackBuffer.data(), readbackWidth, readbackHeight}, pixels.tag, changed};
}

SamplePass::Image SamplePass::readBack()
{
    queueReadBack(0);
    const std::optional<Sample> sample = takeSample(true);
    return sample ? sample->image : Image{};
}

void SamplePass::release()
{
    ring.release();
    sampleTarget.release();
    emptyQueued = false;
}
