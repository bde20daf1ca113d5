/*
 * Draws a fixed test picture into a new BGR matrix: a vertical gradient ground, then a ring, a
 * triangle, a tilted box and a five-pointed star across the upper half, and a word scaled to the
 * width below them. Positions are fractions of width and height and sizes are fractions of the
 * shorter side, so the layout keeps its proportions at any size.
 */
#include "DemoPicture.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Turns fractions of the picture into a pixel, rounding to nearest: x 0.14 on a 640-wide picture
// is 89.6, so column 90.
cv::Point at(int width, int height, double x, double y)
{
    return {static_cast<int>(std::lround(x * width)), static_cast<int>(std::lround(y * height))};
}

// The star has 2*points corners that alternate between the outer and inner radius. The first
// points straight up, since y grows downward, and each next one is pi/points further round, which
// is 36 degrees for five points.
std::vector<cv::Point> star(cv::Point centre, double outer, double inner, int points)
{
    std::vector<cv::Point> corners;
    for (int i = 0; i < points * 2; ++i)
    {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -CV_PI / 2.0 + i * CV_PI / points;
        corners.emplace_back(centre.x + static_cast<int>(std::lround(radius * std::cos(angle))),
                             centre.y + static_cast<int>(std::lround(radius * std::sin(angle))));
    }
    return corners;
}
} // namespace

cv::Mat DemoPicture::make(int width, int height)
{
    cv::Mat picture(height, width, CV_8UC3);
    // A dark ground with a slight gradient: far below the brightness of the
    // shapes, so every channel and threshold separates them cleanly.
    for (int y = 0; y < height; ++y)
    {
        // t runs from 0 on the top row to 1 on the bottom row, and a one-row picture takes 0
        // instead of dividing by zero. The Scalar is BGR, so blue rises from 40 to 65 and green
        // from 22 to 32.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
        picture.row(y).setTo(cv::Scalar(40 + 25 * t, 22 + 10 * t, 16));
    }

    const int unit = std::max(1, std::min(width, height));
    const auto line = cv::LINE_AA;
    // Shapes in the upper half, lettering below.
    cv::circle(picture, at(width, height, 0.14, 0.30), unit / 6, cv::Scalar(40, 150, 255), cv::FILLED, line);
    // A smaller disc in the top row's ground colour punches a hole, which turns the disc into a
    // ring.
    cv::circle(picture, at(width, height, 0.14, 0.30), unit / 14, cv::Scalar(40, 22, 16), cv::FILLED, line);

    const std::vector<cv::Point> triangle = {at(width, height, 0.30, 0.48), at(width, height, 0.40, 0.10),
                                             at(width, height, 0.50, 0.48)};
    cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{triangle}, cv::Scalar(90, 235, 255), line);

    const cv::RotatedRect box(cv::Point2f(static_cast<float>(0.65 * width), static_cast<float>(0.29 * height)),
                              cv::Size2f(static_cast<float>(unit) * 0.30f, static_cast<float>(unit) * 0.22f), 20.0f);
    cv::Point2f boxCorners[4];
    box.points(boxCorners);
    std::vector<cv::Point> boxPolygon;
    for (const auto& corner : boxCorners)
        boxPolygon.emplace_back(static_cast<int>(std::lround(corner.x)), static_cast<int>(std::lround(corner.y)));
    cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{boxPolygon}, cv::Scalar(210, 220, 60), line);

    cv::fillPoly(picture,
                 std::vector<std::vector<cv::Point>>{star(at(width, height, 0.87, 0.29), unit * 0.17, unit * 0.07, 5)},
                 cv::Scalar(230, 90, 240), line);

    // Lettering: as wide as the picture allows, thick strokes.
    const std::string text = "SKEINFLY";
    const int font = cv::FONT_HERSHEY_DUPLEX;
    int baseline = 0;
    const cv::Size unitSize = cv::getTextSize(text, font, 1.0, 1, &baseline);
    // Measures the word at scale 1, then scales it to 86 percent of the width: a 200-pixel measure
    // on a 640-wide picture gives scale 2.75, and thickness rounds 6.05 to 6. The 0.1 floor keeps
    // tiny pictures from a zero scale.
    const double scale = std::max(0.1, 0.86 * width / std::max(1, unitSize.width));
    const int thickness = std::max(1, static_cast<int>(std::lround(scale * 2.2)));
    const cv::Size textSize = cv::getTextSize(text, font, scale, thickness, &baseline);
    // putText places the baseline at origin. The text is centred across, with its baseline just
    // below 60 percent of the height, pulled up so the descenders and 2 more pixels stay inside.
    const cv::Point origin((width - textSize.width) / 2,
                           std::min(height - baseline - 2, static_cast<int>(0.60 * height) + textSize.height));
    cv::putText(picture, text, origin, font, scale, cv::Scalar(245, 245, 245), thickness, line);
    return picture;
}
