#include "OutlineChange.h"

#include <opencv2/imgproc.hpp>

OutlineChange OutlineChange::measure(const cv::Mat& picture, const cv::Mat& frame)
{
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    // An edge is a step in brightness between neighbours.
    cv::Mat gradient;
    cv::morphologyEx(grey, gradient, cv::MORPH_GRADIENT, cv::Mat());
    cv::Mat edges = gradient > 32;

    const auto square = [](int radius)
    { return cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * radius + 1, 2 * radius + 1)); };
    cv::Mat band, near;
    cv::dilate(edges, band, square(bandRadius));
    cv::dilate(edges, near, square(farDistance));
    const cv::Mat far = near == 0;

    // The effect also dims the picture under the swarm; the particles are
    // what it adds, so only brightening counts (the subtraction saturates
    // at 0).
    cv::Mat brighter;
    cv::subtract(frame, picture, brighter);
    cv::Mat perChannel[3];
    cv::split(brighter, perChannel);
    cv::Mat changed = cv::max(cv::max(perChannel[0], perChannel[1]), perChannel[2]) > 40;

    OutlineChange result;
    result.bandPixels = cv::countNonZero(band);
    const int farPixels = cv::countNonZero(far);
    if (result.bandPixels > 0)
        result.alongOutlines = static_cast<double>(cv::countNonZero(changed & band)) / result.bandPixels;
    if (farPixels > 0)
        result.farFromOutlines = static_cast<double>(cv::countNonZero(changed & far)) / farPixels;
    return result;
}
