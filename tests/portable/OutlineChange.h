// Where a frame drew something over the picture it was drawn on: along the
// picture's outlines (a band a few pixels wide around each edge between
// shapes) and far from them. The swarm flies along the outlines, so a frame
// that drew it brightens the band much more than the rest.
#pragma once

#include <opencv2/core.hpp>

class OutlineChange
{
public:
    // Fractions of the pixels in each region that became brighter by more
    // than a small threshold in any channel.
    double alongOutlines = 0.0;
    double farFromOutlines = 0.0;
    // Pixels in the band; 0 when the picture has no outlines at all.
    int bandPixels = 0;

    // picture and frame: 8-bit BGR of the same size.
    static OutlineChange measure(const cv::Mat& picture, const cv::Mat& frame);
    // Half the band, and how far from it "far" starts, in pixels.
    static constexpr int bandRadius = 6;
    static constexpr int farDistance = 24;
};
