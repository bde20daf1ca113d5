// The GL half of a capture: the input's chosen channel drawn through the
// effect's main program in its sampling mode into a small target, and read
// back into bytes for the OutlineTracer. Read-backs are queued and picked up
// when the GPU has made them, so a capture never makes the host wait.
#pragma once

#include "FFGL.h"
#include "PixelPackRing.h"
#include "RenderTarget.h"

#include <cstdint>
#include <optional>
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
    // the sample target, (re)creating the target when the size changes:
    // where the chosen channel exceeds "Threshold", or, with edges, the
    // channel's level itself, for OutlineTracer::traceEdges.
    // Without a target that GL can hold there is no sample; without a main
    // program the sample is empty. It draws with the raster state as it
    // finds it: the effect's frame bracket (GLBracket) makes that the state
    // the pass needs. What the pass binds (the target's framebuffer, the
    // main program, the input) stays bound: the bracket hands the host its
    // state back once, at the frame's end.
    void render(EffectBase& effect, const FFGLTextureStruct& input, float sampleScale, float sampleChannel,
                bool edges = false);
    // A sample come back from the GPU: its image (in the pass's buffer,
    // valid until the next take), the tag it was queued with, and whether
    // its bytes or size differ from the sample taken before it.
    struct Sample
    {
        Image image;
        std::uint32_t tag = 0;
        bool changed = false;
    };

    // Queues the read-back of the sample's red channel; no sample (no
    // target) queues an empty image, which supersedes every read in flight.
    // Nothing waits. The host's pixel-store values and pack buffer stay as
    // they were; the sample's framebuffer stays bound for reading, for the
    // frame to put back.
    void queueReadBack(std::uint32_t tag);
    // The newest queued sample that has come back, if any (every older one
    // is dropped). With wait, the newest in flight is waited for when none
    // has come back yet.
    std::optional<Sample> takeSample(bool wait);
    // Queues a read-back and waits for it: the red channel in the pass's
    // buffer, or an empty image without a sample.
    Image readBack();

    // Deletes the target's and the read-backs' GL objects; harmless twice.
    // The next render makes a new target.
    void release();

    const RenderTarget& target() const { return sampleTarget; }
    const PixelPackRing& readBacks() const { return ring; }

private:
    RenderTarget sampleTarget;
    PixelPackRing ring;
    // The last sample taken, tightly packed.
    std::vector<std::uint8_t> readbackBuffer;
    int readbackWidth = 0;
    int readbackHeight = 0;
    // An empty image queued after every read in flight, with its tag.
    bool emptyQueued = false;
    std::uint32_t emptyTag = 0;
};
