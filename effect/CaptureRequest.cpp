/*
 * Packs a request into one 32-bit tag: bit 0 for single shape, bit 1 for edges, and the threshold
 * in 1/65535 steps in the upper 16 bits. fromTag rebuilds it through the constructor.
 */
#include "CaptureRequest.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::uint32_t singleShapeBit = 1u;
constexpr std::uint32_t edgesBit = 2u;
constexpr int thresholdShift = 16;
constexpr float thresholdSteps = 65535.0f;
} // namespace

CaptureRequest::CaptureRequest(bool singleShape_, bool edges_, float threshold_)
    : singleShape(singleShape_), edges(edges_)
{
    // NaN counts as 0, as the edge detector's threshold would take it.
    const float t = threshold_ > 0.0f ? std::min(threshold_, 1.0f) : 0.0f;
    // Rounding to whole steps here makes tag exact, so fromTag(tag()) gives the same threshold;
    // 0.5 becomes 32768/65535.
    threshold = edges ? std::round(t * thresholdSteps) / thresholdSteps : 0.0f;
}

std::uint32_t CaptureRequest::tag() const
{
    const auto steps = static_cast<std::uint32_t>(std::lround(threshold * thresholdSteps));
    return (singleShape ? singleShapeBit : 0u) | (edges ? edgesBit : 0u) | (steps << thresholdShift);
}

CaptureRequest CaptureRequest::fromTag(std::uint32_t tag)
{
    return CaptureRequest((tag & singleShapeBit) != 0, (tag & edgesBit) != 0,
                          static_cast<float>(tag >> thresholdShift) / thresholdSteps);
}
