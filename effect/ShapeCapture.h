// Turns the input picture into paths: the sample pass draws the chosen
// channel through the main program into a small target, the read-back and
// OpenCV trace and simplify the outlines, and each outline becomes a
// resampled, weighted ShapePath.
#pragma once

#include "FFGL.h"
#include "RenderTarget.h"
#include "ShapePath.h"

#include <juce_graphics/juce_graphics.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

class EffectBase;

class ShapeCapture
{
public:
    ShapeCapture() = default;
    ShapeCapture(const ShapeCapture&) = delete;
    ShapeCapture& operator=(const ShapeCapture&) = delete;

    // Viewport size times the scale, rounded up to a multiple of 16. A NaN,
    // negative or tiny scale gives 0; a scale above 1 counts as 1.
    static void sampleSize(FFUInt32 viewportWidth, FFUInt32 viewportHeight, float sampleScale, int& sampleWidth,
                           int& sampleHeight);

    // Draws the frame's first input through plugin's main program in its
    // sampling mode into sampleTarget, (re)creating it when the size changes.
    // Leaves the host's framebuffer bound for drawing, sampleTarget's for
    // reading, program 0 current and no texture bound. Without a usable
    // target, input or program the sample is empty (or absent).
    void renderSample(EffectBase& plugin, const ProcessOpenGLStruct* frame, float sampleScale, float sampleChannel);
    // Reads the texture back and rebuilds approxContours and shapePaths;
    // texture 0 gives no paths. Leaves texture 0 bound on the active unit.
    // singleShape: outer outlines only, all in one path.
    void traceShapes(GLuint texture, bool singleShape);
    // The tracing and path building of traceShapes on a w x h byte image
    // (bottom row first); every non-zero byte is shape. When no path has a
    // length, every weight is 0.
    void traceImage(const std::uint8_t* bytes, int width, int height, bool singleShape);

    // Adds the contour as a closed sub-path, divided by the size of the image
    // last traced (pixels as they are before any).
    void appendContour(juce::Path& path, const std::vector<cv::Point>& contour) const;
    // Measures the path, resamples it every 1/1000 of its length and appends
    // it to shapePaths with start and weight 0; adds its length to totalLength.
    void finishPath(juce::Path& path);

    // Deletes sampleTarget's GL objects.
    void release();

    RenderTarget sampleTarget;
    std::vector<std::uint8_t> readbackBuffer;
    std::vector<std::vector<cv::Point>> approxContours;
    std::vector<cv::Vec4i> hierarchy;
    std::vector<ShapePath> shapePaths;
    float totalLength = 0.0f;

private:
    // The size that appendContour divides by: that of the image last traced
    // (sampleTarget's in the pipeline).
    float unitWidth = 1.0f;
    float unitHeight = 1.0f;
};
