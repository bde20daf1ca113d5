// How a queued sample is to be traced, carried through the read-back as its
// tag: the sample may come back frames later, when the parameters that chose
// the outline mode and source may have moved on.
#pragma once

#include <cstdint>

class CaptureRequest
{
public:
    // Outer outlines only, all in one path.
    bool singleShape = false;
    // Outlines from the picture's edges rather than its levels.
    bool edges = false;
    // "Threshold" for the edge detector, kept to 1/65535; levels apply it
    // in the sample pass, so it is 0 for them.
    float threshold = 0.0f;

    CaptureRequest() = default;
    CaptureRequest(bool singleShape, bool edges, float threshold);

    // The request as one read-back tag, and back. Two requests that trace a
    // sample alike have the same tag.
    std::uint32_t tag() const;
    static CaptureRequest fromTag(std::uint32_t tag);
};
