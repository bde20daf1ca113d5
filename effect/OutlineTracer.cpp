#include "OutlineTracer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

void OutlineTracer::clear()
{
    contours.clear();
    std::vector<ShapePath>().swap(paths);
    lengthSum = 0.0f;
}

void OutlineTracer::traceImage(const std::uint8_t* bytes, int width, int height, bool singleShape)
{
    clear();
    if (bytes == nullptr || width <= 0 || height <= 0)
    {
        hierarchy.clear();
        return;
    }
    // findContours leaves its input untouched (OpenCV 4), so the header may
    // wrap the read-only bytes.
    const cv::Mat image(height, width, CV_8UC1, const_cast<std::uint8_t*>(bytes));
    traceMask(image, singleShape, 0.0);
}

double OutlineTracer::edgeThreshold(float threshold)
{
    // After the smoothing, a step of d levels gives a gradient of about
    // 1.6 d. Squared, the lower half of the range holds the faint edges, and
    // the default (0.5, 100) takes a step of a quarter of the levels for an
    // edge: an object's border against its ground, not the play of light
    // on a surface.
    const double t = std::clamp(static_cast<double>(threshold), 0.0, 1.0);
    return std::max(1.0, 400.0 * t * t);
}

void OutlineTracer::traceEdges(const std::uint8_t* bytes, int width, int height, float threshold, bool singleShape)
{
    clear();
    if (bytes == nullptr || width <= 0 || height <= 0)
    {
        hierarchy.clear();
        return;
    }
    const cv::Mat image(height, width, CV_8UC1, const_cast<std::uint8_t*>(bytes));
    // Smoothing first keeps grain and fine texture (a crowd, foliage) from
    // making edges of their own; the edge detector then finds one-pixel lines.
    cv::Mat smooth;
    cv::GaussianBlur(image, smooth, cv::Size(0, 0), 2.0, 2.0, cv::BORDER_REPLICATE);
    cv::Mat edges;
    const double high = edgeThreshold(threshold);
    cv::Canny(smooth, edges, 0.4 * high, high, 3, true);
    // The lines break where an edge weakens for a pixel or two; widening
    // them joins those gaps, so that a border that goes all the way round
    // encloses its object and is traced as one closed outline.
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    // An outline shorter than a quarter of the picture's longer side is
    // texture (a face in a crowd, a leaf's vein) rather than an object, and
    // many of them would take the swarm away from the borders that matter.
    traceMask(edges, singleShape, 0.25 * static_cast<double>(std::max(width, height)));
}

void OutlineTracer::traceMask(const cv::Mat& image, bool singleShape, double minimumLength)
{
    unitWidth = static_cast<float>(image.cols);
    unitHeight = static_cast<float>(image.rows);

    std::vector<std::vector<cv::Point>> traced;
    cv::findContours(image, traced, hierarchy, singleShape ? cv::RETR_EXTERNAL : cv::RETR_CCOMP,
                     cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));
    if (minimumLength > 0.0)
        traced.erase(std::remove_if(traced.begin(), traced.end(),
                                    [minimumLength](const std::vector<cv::Point>& contour)
                                    { return cv::arcLength(contour, true) < minimumLength; }),
                     traced.end());

    contours.resize(traced.size());
    for (std::size_t i = 0; i < traced.size(); ++i)
        cv::approxPolyDP(traced[i], contours[i], 3.0, true);

    if (contours.empty())
        return;

    if (singleShape)
    {
        juce::Path path;
        for (const auto& contour : contours)
            appendContour(path, contour);
        finishPath(path);
    }
    else
    {
        paths.reserve(contours.size());
        for (const auto& contour : contours)
        {
            juce::Path path;
            appendContour(path, contour);
            finishPath(path);
        }
    }

    // With nothing to measure (only single-pixel outlines) no path carries a
    // share; 0 / 0 would make every weight NaN.
    float running = 0.0f;
    for (auto& shapePath : paths)
    {
        const float weight = lengthSum > 0.0f ? shapePath.length / lengthSum : 0.0f;
        shapePath.start = running;
        shapePath.weight = weight;
        running = running + weight;
    }
}

void OutlineTracer::appendContour(juce::Path& path, const std::vector<cv::Point>& contour) const
{
    if (contour.empty())
        return;

    const auto normalised = [this](const cv::Point& p)
    { return juce::Point<float>(static_cast<float>(p.x) / unitWidth, static_cast<float>(p.y) / unitHeight); };
    path.preallocateSpace(static_cast<int>(contour.size()) * 3 + 4);
    path.startNewSubPath(normalised(contour.front()));
    for (std::size_t i = 1; i < contour.size(); ++i)
        path.lineTo(normalised(contour[i]));
    // The flattening iterator yields the closing piece only when the last
    // point differs from the first.
    path.closeSubPath();
}

void OutlineTracer::finishPath(juce::Path& path)
{
    // The path holds straight lines only, so the iterator yields exactly the
    // added pieces, unsplit, in the order they were added.
    float length = 0.0f;
    for (juce::PathFlatteningIterator piece(path); piece.next();)
        length += std::hypot(piece.x1 - piece.x2, piece.y1 - piece.y2);

    ShapePath shapePath;
    shapePath.length = length;
    if (length > 0.0f)
    {
        const float step = length / 1000.0f;
        shapePath.points.reserve(1008);
        // The carry runs on across pieces and sub-paths: the spacing stays
        // even along the whole path, and the jump between sub-paths takes none.
        float carry = 0.0f;
        for (juce::PathFlatteningIterator piece(path); piece.next();)
        {
            const float ax = piece.x1;
            const float ay = piece.y1;
            const float bx = piece.x2;
            const float by = piece.y2;
            const float g = std::hypot(ax - bx, ay - by);
            while (carry < g)
            {
                const float t = carry / g;
                shapePath.points.emplace_back(ax + (bx - ax) * t, ay + t * (by - ay));
                carry += step;
            }
            carry -= g;
        }
    }

    lengthSum += length;
    paths.push_back(std::move(shapePath));
}
