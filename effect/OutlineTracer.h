// The CPU half of a capture: a byte picture's outlines traced and simplified
// by OpenCV, each (or all of them together) made a closed juce::Path and
// resampled into a weighted ShapePath. No GL: it runs without a context.
#pragma once

#include "ShapePath.h"

#include <juce_graphics/juce_graphics.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

class OutlineTracer
{
public:
    OutlineTracer() = default;
    OutlineTracer(const OutlineTracer&) = delete;
    OutlineTracer& operator=(const OutlineTracer&) = delete;

    // Rebuilds approxContours and shapePaths from a w x h byte image (bottom
    // row first); every non-zero byte is shape. No image (null, or a size of
    // 0) gives no paths. When no path has a length, every weight is 0.
    // singleShape: outer outlines only, all in one path.
    void traceImage(const std::uint8_t* bytes, int width, int height, bool singleShape);
    // Rebuilds them from the edges of a w x h grey picture (bottom row
    // first): where the level changes more steeply than threshold (0 to 1,
    // as "Threshold" runs) asks, joined where they nearly meet and traced
    // around, so that an object's border becomes a closed outline. Outlines
    // shorter than a quarter of the longer side (texture) are left out. No
    // image gives no paths, as above.
    void traceEdges(const std::uint8_t* bytes, int width, int height, float threshold, bool singleShape);

    // The edge detector's upper threshold, in the gradient units of a 3 x 3
    // Sobel on bytes, for a "Threshold" value; the lower one is 0.4 of it.
    static double edgeThreshold(float threshold);

    // Adds the contour as a closed sub-path, divided by the size of the image
    // last traced (pixels as they are before any).
    void appendContour(juce::Path& path, const std::vector<cv::Point>& contour) const;
    // Measures the path, resamples it every 1/1000 of its length and appends
    // it to shapePaths with start and weight 0; adds its length to totalLength.
    void finishPath(juce::Path& path);

    // The simplified outlines of the last trace, in pixels.
    const std::vector<std::vector<cv::Point>>& approxContours() const { return contours; }
    // The paths the particles follow, in normalised picture units.
    const std::vector<ShapePath>& shapePaths() const { return paths; }
    // The sum of the paths' lengths.
    float totalLength() const { return lengthSum; }

private:
    // Traces every non-zero byte of mask as shape; outlines shorter than
    // minimumLength pixels are dropped.
    void traceMask(const cv::Mat& mask, bool singleShape, double minimumLength);
    void clear();

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    std::vector<ShapePath> paths;
    float lengthSum = 0.0f;
    // The size that appendContour divides by: that of the image last traced.
    float unitWidth = 1.0f;
    float unitHeight = 1.0f;
};
