// The GL half of a capture: the input's chosen channel drawn through the
// effect's main program in its sampling mode into a small target, and read
// back into bytes for the OutlineTracer.
#pragma once

#include "FFGL.h"
#include "RenderTarget.h"

#include <cstdint>
#include <vector>

class EffectBase;

class SamplePass
{
public:
    // A read-back sample: width x height bytes, bottom row first, in the
    // pass's own buffer; null bytes and a size of 0 when there is no sample.
    struct Image
    {
        const std::uint8_t* bytes = nullptr;
        int width = 0;
        int height = 0;
    };

    SamplePass() = default;
    SamplePass(const SamplePass&) = delete;
    SamplePass& operator=(const SamplePass&) = delete;

    // Viewport size times the scale, rounded up to a multiple of 16. A NaN,
    // negative or tiny scale gives 0; a scale above 1 counts as 1.
    static void sampleSize(FFUInt32 viewportWidth, FFUInt32 viewportHeight, float sampleScale, int& sampleWidth,
                           int& sampleHeight);

    // Draws input through effect's main program in its sampling mode into
    // the sample target, (re)creating the target when the size changes.
    // Without a target that GL can hold there is no sample; without a main
    // program the sample is empty. It draws with the raster state as it
    // finds it: the effect's frame bracket (GLBracket) makes that the state
    // the pass needs. What the pass binds (the target's framebuffer, the
    // main program, the input) stays bound: the bracket hands the host its
    // state back once, at the frame's end.
    void render(EffectBase& effect, const FFGLTextureStruct& input, float sampleScale, float sampleChannel);
    // Reads the sample's red channel back into the pass's buffer; no sample
    // gives an empty image. The host's pixel-store values and pack buffer
    // stay as they were; the sample's texture stays bound, for the frame to
    // put back.
    Image readBack();

    // Deletes the target's GL objects; harmless twice. The next render
    // makes a new target.
    void release();

    const RenderTarget& target() const { return sampleTarget; }

private:
    RenderTarget sampleTarget;
    std::vector<std::uint8_t> readbackBuffer;
};
