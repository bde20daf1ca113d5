// Outlines traced from byte pictures whose shapes are known, in normalised
// units; the tracer is the half of the capture that needs no GL.
#include "OutlineTracer.h"

// The tracer brings no GL with it.
#if defined(EPOXY_GL_H) || defined(__gl_h_)
#error "OutlineTracer.h includes a GL header"
#endif

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
// A picture of width x height bytes, bottom row first; filled boxes are
// inclusive pixel ranges.
struct Picture
{
    int width;
    int height;
    // One byte per pixel, row by row, at index y * width + x.
    std::vector<std::uint8_t> bytes;

    // Starts all zero, an empty picture.
    Picture(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w * h), 0) {}

    // Sets the pixels in x0..x1 and y0..y1, both ends included, to value, and returns itself so
    // boxes can be chained.
    Picture& box(int x0, int y0, int x1, int y1, std::uint8_t value = 255)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bytes[static_cast<std::size_t>(y * width + x)] = value;
        return *this;
    }
};

// The outline through the pixel centres of a filled box, in normalised units.
float boxOutline(int x0, int y0, int x1, int y1, int width, int height)
{
    // The box's pixel centres span x1 - x0 by y1 - y0 pixels, so its perimeter is twice their sum
    // in normalised units: box(8, 4, 39, 27) on 64 by 48 gives 2 * (31/64 + 23/48), about 1.927.
    return 2.0f * (static_cast<float>(x1 - x0) / static_cast<float>(width) +
                   static_cast<float>(y1 - y0) / static_cast<float>(height));
}

std::vector<juce::Point<float>> normalised(const std::vector<cv::Point>& contour, int width, int height)
{
    // Pixel coordinates are divided by the picture size, so the last pixel centre lands at 63/64,
    // under 1.
    std::vector<juce::Point<float>> polygon;
    for (const auto& p : contour)
        polygon.emplace_back(static_cast<float>(p.x) / static_cast<float>(width),
                             static_cast<float>(p.y) / static_cast<float>(height));
    return polygon;
}

// Where a point lies along a closed polygon, measured from its first vertex
// in walking order; NaN when the point is not on it.
float arcPosition(juce::Point<float> p, const std::vector<juce::Point<float>>& polygon, float tolerance = 1e-5f)
{
    // Walks the edges in order, the closing edge from the last vertex back to the first included,
    // and returns on the first edge within tolerance of p; a vertex shared by two edges so gets
    // the earlier position, the first vertex gets 0, and an empty polygon gives NaN.
    float walked = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const juce::Line<float> edge(polygon[i], polygon[(i + 1) % polygon.size()]);
        juce::Point<float> nearest;
        if (edge.getDistanceFromPoint(p, nearest) <= tolerance)
            return walked + edge.getStart().getDistanceFrom(p);
        walked += edge.getLength();
    }
    return std::numeric_limits<float>::quiet_NaN();
}

bool onAnyOutline(juce::Point<float> p, const OutlineTracer& capture, int width, int height)
{
    // Checks against approxContours(), the outlines as traced, not the resampled points.
    for (const auto& contour : capture.approxContours())
    {
        const auto polygon = normalised(contour, width, height);
        // A one-vertex contour, traced from a lone pixel, has no edge to lie on and is matched
        // exactly.
        if (polygon.size() == 1 ? polygon[0] == p : !std::isnan(arcPosition(p, polygon)))
            return true;
    }
    return false;
}

// What every capture guarantees about shares and points.
void expectPathInvariants(const OutlineTracer& capture)
{
    float sum = 0.0f;
    float weights = 0.0f;
    for (std::size_t i = 0; i < capture.shapePaths().size(); ++i)
    {
        const ShapePath& path = capture.shapePaths()[i];
        SCOPED_TRACE(testing::Message() << "path " << i);
        EXPECT_FALSE(std::isnan(path.weight));
        EXPECT_FALSE(std::isnan(path.start));
        EXPECT_EQ(path.points.empty(), path.length == 0.0f);
        // Exact equality: each start must be the previous start plus the previous weight, added in
        // floats in that order, so the shares tile 0 to 1 in path order.
        EXPECT_EQ(path.start, i == 0 ? 0.0f : capture.shapePaths()[i - 1].start + capture.shapePaths()[i - 1].weight);
        // With a total length of 0 every weight must be 0, not the NaN of 0 / 0.
        EXPECT_EQ(path.weight, capture.totalLength() > 0.0f ? path.length / capture.totalLength() : 0.0f);
        sum += path.length;
        weights += path.weight;
    }
    EXPECT_EQ(capture.totalLength(), sum);
    if (capture.totalLength() > 0.0f)
    {
        // Float weights may miss 1 by rounding, hence the tolerance.
        EXPECT_NEAR(weights, 1.0f, 1e-5f);
    }
}

struct OutlineCase
{
    const char* name;
    Picture picture;
    // When true, every outline goes into one path; otherwise each outline gets its own path.
    bool singleShape;
    // Pixel bounding boxes of the traced outlines and lengths of the paths,
    // each in any order.
    std::vector<cv::Rect> outlines;
    // A lone pixel's path has length 0.
    std::vector<float> lengths;
};

// The row's name, so that test names (and the CTest names made from them)
// stay the same from build to build: gtest would otherwise print the row's
// bytes, heap addresses among them.
void PrintTo(const OutlineCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<OutlineCase> outlineCases()
{
    const float rectangle = boxOutline(8, 4, 39, 27, 64, 48);
    const float small = boxOutline(4, 4, 14, 14, 64, 64);
    const float large = boxOutline(30, 20, 56, 46, 64, 64);
    // Boxes are inclusive, so box(8, 4, 39, 27) traces to cv::Rect(8, 4, 32, 24); in single-shape
    // rows the lengths add up in one path, the lone pixel adding nothing and the two boxes giving
    // small + large.
    return {
        {"Rectangle", Picture(64, 48).box(8, 4, 39, 27), false, {{8, 4, 32, 24}}, {rectangle}},
        {"RectangleSingleShape", Picture(64, 48).box(8, 4, 39, 27), true, {{8, 4, 32, 24}}, {rectangle}},
        {"WholePicture",
         Picture(64, 48).box(0, 0, 63, 47),
         false,
         {{0, 0, 64, 48}},
         {boxOutline(0, 0, 63, 47, 64, 48)}},
        {"Empty", Picture(64, 48), false, {}, {}},
        {"OnePixel", Picture(64, 48).box(5, 7, 5, 7), false, {{5, 7, 1, 1}}, {0.0f}},
        {"OnePixelBesideRectangle",
         Picture(64, 48).box(8, 4, 39, 27).box(50, 40, 50, 40),
         false,
         {{8, 4, 32, 24}, {50, 40, 1, 1}},
         {rectangle, 0.0f}},
        {"OnePixelBesideRectangleSingleShape",
         Picture(64, 48).box(8, 4, 39, 27).box(50, 40, 50, 40),
         true,
         {{8, 4, 32, 24}, {50, 40, 1, 1}},
         {rectangle}},
        {"TwoShapes",
         Picture(64, 64).box(4, 4, 14, 14).box(30, 20, 56, 46),
         false,
         {{4, 4, 11, 11}, {30, 20, 27, 27}},
         {small, large}},
        {"TwoShapesSingleShape",
         Picture(64, 64).box(4, 4, 14, 14).box(30, 20, 56, 46),
         true,
         {{4, 4, 11, 11}, {30, 20, 27, 27}},
         {small + large}},
    };
}

class OutlineTest : public testing::TestWithParam<OutlineCase>
{
};

TEST_P(OutlineTest, TracesTheKnownOutlines)
{
    const OutlineCase& c = GetParam();
    OutlineTracer capture;
    // The last argument chooses one path for all outlines.
    capture.traceImage(c.picture.bytes.data(), c.picture.width, c.picture.height, c.singleShape);

    std::vector<cv::Rect> outlines;
    for (const auto& contour : capture.approxContours())
        outlines.push_back(cv::boundingRect(contour));
    auto expectedOutlines = c.outlines;
    // Orders by corner x, then y, so traced and expected outlines compare whatever order the trace
    // gives.
    const auto byCorner = [](const cv::Rect& a, const cv::Rect& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(outlines.begin(), outlines.end(), byCorner);
    std::sort(expectedOutlines.begin(), expectedOutlines.end(), byCorner);
    EXPECT_EQ(outlines, expectedOutlines);

    std::vector<float> lengths;
    for (const auto& path : capture.shapePaths())
        lengths.push_back(path.length);
    std::sort(lengths.begin(), lengths.end());
    auto expectedLengths = c.lengths;
    std::sort(expectedLengths.begin(), expectedLengths.end());
    // ASSERT rather than EXPECT, so the loop below never reads past either vector.
    ASSERT_EQ(lengths.size(), expectedLengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
        EXPECT_FLOAT_EQ(lengths[i], expectedLengths[i]);

    // Every resampled point must lie on some traced outline and inside [0, 1) on both axes.
    for (const auto& path : capture.shapePaths())
        for (const auto& p : path.points)
        {
            ASSERT_TRUE(onAnyOutline(p, capture, c.picture.width, c.picture.height)) << p.x << ", " << p.y;
            ASSERT_TRUE(p.x >= 0.0f && p.x < 1.0f && p.y >= 0.0f && p.y < 1.0f) << p.x << ", " << p.y;
        }
    expectPathInvariants(capture);
}

// Test names come from the row names.
INSTANTIATE_TEST_SUITE_P(Pictures, OutlineTest, testing::ValuesIn(outlineCases()),
                         [](const testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

// A box over the whole 64 by 48 picture must yield a vertex at the last pixel centre, 63/64 by
// 47/48, so the outline is not cut one pixel short.
TEST(Outline, WholePictureReachesTheFarCorner)
{
    Picture picture(64, 48);
    picture.box(0, 0, 63, 47);
    OutlineTracer capture;
    capture.traceImage(picture.bytes.data(), picture.width, picture.height, false);

    ASSERT_EQ(capture.approxContours().size(), 1u);
    const auto polygon = normalised(capture.approxContours()[0], picture.width, picture.height);
    const juce::Point<float> farCorner(63.0f / 64.0f, 47.0f / 48.0f);
    EXPECT_NE(std::find(polygon.begin(), polygon.end(), farCorner), polygon.end());
}

// Two lone pixels, traced apart and as one shape: total length 0, every weight and start 0 rather
// than NaN, and no points.
TEST(Outline, OnlySinglePixelShapesGiveZeroWeightsNotNaN)
{
    Picture picture(64, 48);
    picture.box(5, 7, 5, 7).box(40, 30, 40, 30);
    for (const bool single : {false, true})
    {
        OutlineTracer capture;
        capture.traceImage(picture.bytes.data(), picture.width, picture.height, single);
        EXPECT_EQ(capture.shapePaths().size(), single ? 1u : 2u);
        EXPECT_EQ(capture.totalLength(), 0.0f);
        for (const auto& path : capture.shapePaths())
        {
            EXPECT_EQ(path.length, 0.0f);
            EXPECT_TRUE(path.points.empty());
            EXPECT_EQ(path.start, 0.0f);
            EXPECT_EQ(path.weight, 0.0f);
        }
    }
}

TEST(Outline, RingGivesOuterAndHoleOrOuterOnly)
{
    Picture picture(64, 64);
    // A 48-pixel square with the pixels from 24 to 39 cleared back to 0, a 16-pixel hole.
    picture.box(8, 8, 55, 55).box(24, 24, 39, 39, 0);
    // 47/64 per side, four sides: 2.9375.
    const float outer = boxOutline(8, 8, 55, 55, 64, 64);

    OutlineTracer separate;
    separate.traceImage(picture.bytes.data(), picture.width, picture.height, false);
    ASSERT_EQ(separate.shapePaths().size(), 2u);
    std::vector<cv::Rect> outlines;
    for (const auto& contour : separate.approxContours())
        outlines.push_back(cv::boundingRect(contour));
    // Which contour comes first is not fixed, so the wider box is taken as the outer one.
    const auto outerIndex = static_cast<std::size_t>(outlines[0].width > outlines[1].width ? 0 : 1);
    const auto holeIndex = 1 - outerIndex;
    EXPECT_EQ(outlines[outerIndex], cv::Rect(8, 8, 48, 48));
    // The hole's outline runs through the ring's pixels next to the hole.
    EXPECT_EQ(outlines[holeIndex], cv::Rect(23, 23, 18, 18));
    EXPECT_FLOAT_EQ(separate.shapePaths()[outerIndex].length, outer);
    EXPECT_GT(separate.shapePaths()[holeIndex].length, 0.0f);
    // The hole's outline is shorter, so its share is smaller.
    EXPECT_LT(separate.shapePaths()[holeIndex].weight, separate.shapePaths()[outerIndex].weight);
    expectPathInvariants(separate);

    OutlineTracer single;
    // In single-shape mode the hole is dropped: one path, the outer outline alone, with a share of
    // 1.
    single.traceImage(picture.bytes.data(), picture.width, picture.height, true);
    ASSERT_EQ(single.shapePaths().size(), 1u);
    EXPECT_FLOAT_EQ(single.shapePaths()[0].length, outer);
    EXPECT_EQ(single.shapePaths()[0].start, 0.0f);
    EXPECT_EQ(single.shapePaths()[0].weight, 1.0f);
}

// A second trace, of an empty picture, must clear the first trace's contours, paths and total.
TEST(Outline, EachCaptureReplacesThePrevious)
{
    Picture full(64, 48);
    full.box(0, 0, 63, 47);
    const Picture empty(64, 48);
    OutlineTracer capture;
    capture.traceImage(full.bytes.data(), full.width, full.height, false);
    ASSERT_EQ(capture.shapePaths().size(), 1u);

    capture.traceImage(empty.bytes.data(), empty.width, empty.height, false);
    EXPECT_TRUE(capture.approxContours().empty());
    EXPECT_TRUE(capture.shapePaths().empty());
    EXPECT_EQ(capture.totalLength(), 0.0f);
}

// The tracer runs where no GL context exists at all; a GL call would abort
// in the GL dispatcher.
TEST(Outline, TracesWithoutAnyGLContext)
{
    // The threadsafe style starts the test binary anew for the child, so the statement runs in a
    // fresh process where no GL context was made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only if it survives both tracers and the final trace of a null, 0 by 0
    // picture leaves no paths.
    EXPECT_EXIT(
        {
            Picture picture(64, 48);
            picture.box(8, 4, 39, 27);
            OutlineTracer tracer;
            tracer.traceImage(picture.bytes.data(), picture.width, picture.height, false);
            tracer.traceEdges(picture.bytes.data(), picture.width, picture.height, 0.5f, false);
            tracer.traceImage(nullptr, 0, 0, true);
            std::exit(tracer.shapePaths().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A square of side 0.5 has length 2: points every 0.002 along it from its
// first vertex, about 1000 of them.
TEST(Resampling, PointsLieEveryThousandthOfTheLength)
{
    // box(16, 16, 48, 48): the pixel centres span 32 of 64, so each side is 0.5 and the length
    // exactly 2.0 in floats.
    Picture picture(64, 64);
    picture.box(16, 16, 48, 48);
    OutlineTracer capture;
    capture.traceImage(picture.bytes.data(), picture.width, picture.height, false);

    ASSERT_EQ(capture.shapePaths().size(), 1u);
    const ShapePath& path = capture.shapePaths()[0];
    EXPECT_EQ(path.length, 2.0f);
    // 2 / 0.002 gives 1000 points; one either way allows for where the last step falls.
    EXPECT_GE(path.points.size(), 999u);
    EXPECT_LE(path.points.size(), 1001u);

    const auto polygon = normalised(capture.approxContours()[0], picture.width, picture.height);
    // The first point is exactly the polygon's first vertex.
    EXPECT_EQ(path.points.front(), polygon.front());
    for (std::size_t i = 0; i < path.points.size(); ++i)
        ASSERT_NEAR(arcPosition(path.points[i], polygon), static_cast<float>(i) * 0.002f, 1e-4f) << "point " << i;
}

// With several outlines in one path the spacing runs on from one outline to
// the next: the second starts where the carried distance puts it, and no
// point lies on the jump.
TEST(Resampling, SpacingCarriesOverBetweenOutlines)
{
    Picture picture(64, 64);
    picture.box(4, 4, 14, 14).box(30, 20, 56, 46);
    OutlineTracer capture;
    capture.traceImage(picture.bytes.data(), picture.width, picture.height, true);

    ASSERT_EQ(capture.shapePaths().size(), 1u);
    ASSERT_EQ(capture.approxContours().size(), 2u);
    const ShapePath& path = capture.shapePaths()[0];
    EXPECT_EQ(path.weight, 1.0f);
    // Points are spaced a thousandth of the whole path's length apart.
    const float step = path.length / 1000.0f;
    const auto first = normalised(capture.approxContours()[0], picture.width, picture.height);
    const auto second = normalised(capture.approxContours()[1], picture.width, picture.height);
    // The first contour's pixel-centre perimeter, from its bounding box, whichever box was traced
    // first.
    const float firstLength = boxOutline(0, 0, cv::boundingRect(capture.approxContours()[0]).width - 1,
                                         cv::boundingRect(capture.approxContours()[0]).height - 1, 64, 64);

    // Counts the leading points that lie on the first outline.
    std::size_t onFirst = 0;
    while (onFirst < path.points.size() && !std::isnan(arcPosition(path.points[onFirst], first)))
        ++onFirst;
    ASSERT_GT(onFirst, 0u);
    ASSERT_LT(onFirst, path.points.size());
    for (std::size_t i = onFirst; i < path.points.size(); ++i)
        ASSERT_FALSE(std::isnan(arcPosition(path.points[i], second))) << "point " << i << " is on neither outline";

    // How far the steps reach past the first outline's end, i.e. where on the second outline its
    // first point falls; if the small box comes first: 4 * 10/64 = 0.625 of a total 2.25, step
    // 0.00225, 278 points on it, so 278 * 0.00225 - 0.625 = 0.0005.
    const float carried = static_cast<float>(onFirst) * step - firstLength;
    // The leftover must be real so that the next check tells carried spacing apart from a restart
    // at the second outline's first vertex.
    EXPECT_GT(carried, 1e-4f);
    EXPECT_NEAR(arcPosition(path.points[onFirst], second), carried, 1e-4f);
    const std::size_t later = onFirst + (path.points.size() - onFirst) / 2;
    // Halfway through the second outline the points still follow on at step from the carried
    // start.
    EXPECT_NEAR(arcPosition(path.points[later], second), carried + static_cast<float>(later - onFirst) * step, 1e-4f);
}

// A contour that already ends on its first point is closed as it is.
TEST(Resampling, ContourEndingOnItsStartHasNoExtraPiece)
{
    // appendContour and finishPath called directly; each finishPath adds one path, kept alongside
    // the earlier ones.
    OutlineTracer capture;
    juce::Path open;
    // Three points, closed back to (0, 0) by the tracer: sides of 3, 4 and 5, a length of 12.
    capture.appendContour(open, {{0, 0}, {3, 0}, {3, 4}});
    capture.finishPath(open);
    juce::Path closed;
    // The same triangle with its start repeated must add no zero-length piece: the same length and
    // the same points.
    capture.appendContour(closed, {{0, 0}, {3, 0}, {3, 4}, {0, 0}});
    capture.finishPath(closed);

    ASSERT_EQ(capture.shapePaths().size(), 2u);
    EXPECT_EQ(capture.shapePaths()[0].length, 12.0f);
    EXPECT_EQ(capture.shapePaths()[1].length, 12.0f);
    EXPECT_EQ(capture.shapePaths()[0].points, capture.shapePaths()[1].points);
    // The total adds up both paths' lengths, 24.
    EXPECT_EQ(capture.totalLength(), 24.0f);
}

} // namespace
