#include "ShapeCapture.h"

#include "EffectBase.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// The largest multiple of 16 an int holds: a side beyond it could not be
// represented, let alone allocated.
constexpr double largestSide = 2147483632.0;

// One side of the sample: the viewport side times the scale, truncated, then
// rounded up to a multiple of 16 so that every read-back row is a whole number
// of 4-byte units. The float product is kept as it is; only what cannot be
// converted is held in: NaN and negative scales give no sample, and a scale
// above 1 gives the viewport side itself.
int sampleSide(FFUInt32 viewportSide, float scale)
{
    const float scaled = static_cast<float>(viewportSide) * scale;
    if (!(scaled >= 0.0f))
        return 0;
    const double n = static_cast<double>(scaled) >= static_cast<double>(viewportSide)
                         ? static_cast<double>(viewportSide)
                         : std::trunc(static_cast<double>(scaled));
    const double side = std::ceil(n * 0.0625) * 16.0;
    return static_cast<int>(side > largestSide ? largestSide : side);
}

const FFGLTextureStruct* firstInput(const ProcessOpenGLStruct* frame)
{
    if (frame == nullptr || frame->numInputTextures == 0 || frame->inputTextures == nullptr)
        return nullptr;
    return frame->inputTextures[0];
}
} // namespace

void ShapeCapture::sampleSize(FFUInt32 viewportWidth, FFUInt32 viewportHeight, float sampleScale, int& sampleWidth,
                              int& sampleHeight)
{
    sampleWidth = sampleSide(viewportWidth, sampleScale);
    sampleHeight = sampleSide(viewportHeight, sampleScale);
}

void ShapeCapture::renderSample(EffectBase& plugin, const ProcessOpenGLStruct* frame, float sampleScale,
                                float sampleChannel)
{
    int sw = 0;
    int sh = 0;
    sampleSize(plugin.viewportWidth, plugin.viewportHeight, sampleScale, sw, sh);

    // A size GL cannot allocate would only leave errors in the host's
    // context; it is treated like an empty size: no target, no paths.
    GLint maxTextureSize = 0;
    GLint maxRenderbufferSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    const int maxSide = std::min(maxTextureSize, maxRenderbufferSize);
    if (sw > maxSide || sh > maxSide)
        sw = sh = 0;

    bool created = false;
    if (static_cast<GLuint>(sw) != sampleTarget.width() || static_cast<GLuint>(sh) != sampleTarget.height())
    {
        sampleTarget.release();
        if (sw > 0 && sh > 0)
            created = sampleTarget.create(static_cast<GLuint>(sw), static_cast<GLuint>(sh), GL_RGBA8);
    }

    const GLuint hostFramebuffer = frame != nullptr ? frame->HostFBO : 0;
    // An incomplete target keeps no texture, so traceShapes finds nothing.
    if (sampleTarget.framebuffer() == 0)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostFramebuffer);
        glUseProgram(0);
        return;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, sampleTarget.framebuffer());

    const FFGLTextureStruct* input = firstInput(frame);
    const bool canDraw = input != nullptr && plugin.mainProgram.name() != 0;
    // A new texture holds undefined texels and the pass does not reach those
    // beyond the host's viewport; a pass that cannot draw must not leave the
    // previous picture to be traced again. Either way the sample starts empty.
    if (created || !canDraw)
    {
        const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, transparent);
    }

    if (canDraw)
    {
        // The sampling mode: the chosen channel against the threshold, the
        // viewport's picture scaled into the sample.
        glUseProgram(plugin.mainProgram.name());
        plugin.mainProgram.setFloat("use", 0.0f);
        plugin.mainProgram.setFloat("type", sampleChannel);
        plugin.mainProgram.setVec2("zoom", static_cast<float>(plugin.viewportWidth) / static_cast<float>(sw),
                                   static_cast<float>(plugin.viewportHeight) / static_cast<float>(sh));
        plugin.drawThroughMainProgram(input);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostFramebuffer);
    glUseProgram(0);
}

void ShapeCapture::traceShapes(GLuint texture, bool singleShape)
{
    // No target (a sample size of 0, or one that could not be completed):
    // there is no picture, so there are no paths.
    if (texture == 0 || glIsTexture(texture) == GL_FALSE)
    {
        traceImage(nullptr, 0, 0, singleShape);
        return;
    }

    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0)
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        traceImage(nullptr, 0, 0, singleShape);
        return;
    }

    const std::size_t byteCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (readbackBuffer.size() < byteCount)
        readbackBuffer.resize(byteCount);

    // Sample widths are multiples of 16, so rows are never padded; a packing
    // of 1 keeps any other texture from overrunning the buffer.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, readbackBuffer.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, 0);

    traceImage(readbackBuffer.data(), width, height, singleShape);
}

void ShapeCapture::traceImage(const std::uint8_t* bytes, int width, int height, bool singleShape)
{
    approxContours.clear();
    std::vector<ShapePath>().swap(shapePaths);
    totalLength = 0.0f;

    if (bytes == nullptr || width <= 0 || height <= 0)
    {
        hierarchy.clear();
        return;
    }

    unitWidth = static_cast<float>(width);
    unitHeight = static_cast<float>(height);

    // findContours leaves its input untouched (OpenCV 4), so the header may
    // wrap the read-only bytes.
    const cv::Mat image(height, width, CV_8UC1, const_cast<std::uint8_t*>(bytes));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(image, contours, hierarchy, singleShape ? cv::RETR_EXTERNAL : cv::RETR_CCOMP,
                     cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));

    approxContours.resize(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i)
        cv::approxPolyDP(contours[i], approxContours[i], 3.0, true);

    if (approxContours.empty())
        return;

    if (singleShape)
    {
        juce::Path path;
        for (const auto& contour : approxContours)
            appendContour(path, contour);
        finishPath(path);
    }
    else
    {
        shapePaths.reserve(approxContours.size());
        for (const auto& contour : approxContours)
        {
            juce::Path path;
            appendContour(path, contour);
            finishPath(path);
        }
    }

    // With nothing to measure (only single-pixel outlines) no path carries a
    // share; 0 / 0 would make every weight NaN.
    float running = 0.0f;
    for (auto& shapePath : shapePaths)
    {
        const float weight = totalLength > 0.0f ? shapePath.length / totalLength : 0.0f;
        shapePath.start = running;
        shapePath.weight = weight;
        running = running + weight;
    }
}

void ShapeCapture::appendContour(juce::Path& path, const std::vector<cv::Point>& contour) const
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

void ShapeCapture::finishPath(juce::Path& path)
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

    totalLength += length;
    shapePaths.push_back(std::move(shapePath));
}

void ShapeCapture::release()
{
    sampleTarget.release();
}
