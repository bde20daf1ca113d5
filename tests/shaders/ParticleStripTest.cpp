// The particle geometry stage draws a strip that follows each particle's
// shape instead of the bounding quad it replaced
// (tests/shaders/fixtures/particle-quad.geom.glsl). Both are drawn over the
// same swarm of a running effect: the strip must look the same and never
// reach beyond the quad. With SKEINFLY_DUMP_DIR set, a before/after contact
// sheet (particle-hull-before-after.png) is written there.
#include "GLTest.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "ParticleDraw.h"
#include "Scenes.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using particledraw::Geometry;
using particledraw::Shading;

constexpr std::int64_t seed = 4711;

struct Case
{
    const char* name;
    int width, height;
    particledraw::Settings settings;
    int frames = 20; // early in the flight: the particles are still fast
};

// Sizes, glow, blends and the looks whose strips take other forms: edges
// wider than the quad's padding, a trail wider than the head, no trail, no
// softness, faint glow, long streaks, a settled swarm.
const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"720 lines", 1280, 720, {}},
        {"720 lines, add", 1280, 720, {{"Blend", 1.0f}}},
        {"720 lines, glow", 1280, 720, {{"Blur A", 1.0f}}},
        {"720 lines, glow, add", 1280, 720, {{"Blur A", 1.0f}, {"Blend", 1.0f}}},
        {"1080 lines", 1920, 1080, {}},
        {"1080 lines, glow, add", 1920, 1080, {{"Blur A", 1.0f}, {"Blend", 1.0f}}},
        {"tiny particles, wider edges than the padding", 640, 360, {{"Scale", 0.08f}}},
        {"wide long trail", 1280, 720, {{"Tale Size", 1.0f}, {"Tale", 1.0f}, {"speedfactor", 0.1f}}},
        {"no trail, hard edges", 1280, 720, {{"Tale", 0.0f}, {"Blur B", 0.0f}}},
        {"faint glow, soft, faded", 1280, 720, {{"Blur A", 0.1f}, {"Blur B", 0.4f}, {"totalFade", 0.3f}}},
        {"glow below one level", 1280, 720, {{"Blur A", 0.004f}}},
        {"big particles", 640, 360, {{"Scale", 3.0f}, {"Num particles", 0.02f}}},
        {"settled on the outlines", 1280, 720, {{"Blur A", 0.5f}}, 150},
        {"sparse", 1280, 720, {{"Num particles", 0.02f}}},
        {"sparse, glow", 1280, 720, {{"Num particles", 0.02f}, {"Blur A", 1.0f}}},
    };
    return table;
}

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    int channel(int pixel, int k) const { return rgba[static_cast<std::size_t>(pixel * 4 + k)]; }
    int pixels() const { return width * height; }
};

struct Difference
{
    int above2 = 0;  // pixels with some channel more than 2 levels apart
    int changed = 0; // pixels that differ at all
    int largest = 0; // the largest difference in any channel
};

Difference compare(const Image& a, const Image& b)
{
    Difference d;
    for (int i = 0; i < a.pixels(); ++i)
    {
        int most = 0;
        for (int k = 0; k < 4; ++k)
            most = std::max(most, std::abs(a.channel(i, k) - b.channel(i, k)));
        d.above2 += most > 2;
        d.changed += most > 0;
        d.largest = std::max(d.largest, most);
    }
    return d;
}

class ParticleStrip : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(particledraw::build(quad, Geometry::quad)) << "the bounding-quad program did not build";
        ASSERT_TRUE(particledraw::build(quadFlat, Geometry::quad, Shading::flat));
        ASSERT_TRUE(particledraw::build(stripFlat, Geometry::hull, Shading::flat));
    }

    void TearDown() override
    {
        if (context().valid())
        {
            finish();
            quad.release();
            quadFlat.release();
            stripFlat.release();
        }
        GLTest::TearDown();
    }

    // A host framebuffer and the busy picture at the case's size, and the
    // effect with its swarm flown to one frame before the case's last.
    void start(const Case& c)
    {
        finish();
        width = c.width;
        height = c.height;
        ASSERT_TRUE(host.create(width, height));
        // A host's texture holds the bottom row first.
        cv::Mat picture = scenes::busyPicture(width, height);
        cv::flip(picture, picture, 0);
        inputTexture.create(width, height, picture.data);
        input = inputTexture.record();
        inputs[0] = &input;
        record = {1, inputs, host.framebuffer()};
        effect = particledraw::makeEffect(width, height, seed, c.settings);
        ASSERT_TRUE(effect) << "a setting names no parameter";
        ASSERT_TRUE(effect->particleProgramReady());
        count = particledraw::fly(*effect, record, c.frames - 1);
    }

    void finish()
    {
        if (effect)
            effect->DeInitGL();
        effect.reset();
        inputTexture.release();
        input = {};
        host.release();
    }

    Image read() const { return {width, height, readPixels(host.framebuffer(), width, height)}; }

    void clear()
    {
        host.bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The effect's own last frame, strips and all.
    Image effectFrame()
    {
        clear();
        effect->ProcessOpenGL(&record);
        return read();
    }

    // The same particles over the same content, drawn with another program;
    // viewportSize false leaves the resolution uniform unset.
    Image redraw(const ShaderProgram& program, bool content, bool viewportSize = true)
    {
        clear();
        if (content)
            particledraw::drawContent(*effect, record);
        particledraw::drawParticles(*effect, program, count, viewportSize ? width : 0, viewportSize ? height : 0);
        return read();
    }

    ShaderProgram quad, quadFlat, stripFlat;
    int width = 0, height = 0, count = 0;
    HostFramebuffer host;
    InputTexture inputTexture;
    // A copy of its record: a frame names its inputs by non-const pointer.
    FFGLTextureStruct input{};
    FFGLTextureStruct* inputs[1] = {};
    ProcessOpenGLStruct record{};
    std::unique_ptr<SkeinflyEffect> effect;
};

// Pictures for the contact sheet: a magnified corner of each render, the
// geometry drawn over it in green.
cv::Mat crop(const Image& image, const Image* wire)
{
    cv::Mat rgba(image.height, image.width, CV_8UC4, const_cast<unsigned char*>(image.rgba.data()));
    cv::Mat flipped, bgr;
    cv::flip(rgba, flipped, 0);
    cv::cvtColor(flipped, bgr, cv::COLOR_RGBA2BGR);
    if (wire != nullptr)
    {
        cv::Mat lines(wire->height, wire->width, CV_8UC4, const_cast<unsigned char*>(wire->rgba.data()));
        cv::Mat linesFlipped, mask;
        cv::flip(lines, linesFlipped, 0);
        cv::extractChannel(linesFlipped, mask, 0);
        cv::Mat green(bgr.size(), bgr.type(), cv::Scalar(60, 220, 60));
        cv::Mat blended;
        cv::addWeighted(bgr, 0.4, green, 0.6, 0.0, blended);
        blended.copyTo(bgr, mask);
    }
    const cv::Rect part(image.width / 4, image.height / 4, image.width / 4, image.height / 4);
    cv::Mat magnified;
    cv::resize(bgr(part), magnified, {}, 3.0, 3.0, cv::INTER_NEAREST);
    return magnified;
}

cv::Mat labelled(const cv::Mat& picture, const std::string& label)
{
    cv::Mat out;
    cv::copyMakeBorder(picture, out, 28, 4, 4, 4, cv::BORDER_CONSTANT, cv::Scalar(40, 40, 40));
    cv::putText(out, label, {8, 20}, cv::FONT_HERSHEY_SIMPLEX, 0.55, cv::Scalar(235, 235, 235), 1, cv::LINE_AA);
    return out;
}
} // namespace

TEST_F(ParticleStrip, LooksLikeTheBoundingQuad)
{
    const char* dumpDir = std::getenv("SKEINFLY_DUMP_DIR");
    std::vector<cv::Mat> sheetRows;
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.name);
        start(c);
        if (HasFatalFailure())
            return;
        const Image strip = effectFrame();
        const Image before = redraw(quad, true);
        const Image content = [&]
        {
            clear();
            particledraw::drawContent(*effect, record);
            return read();
        }();

        // Not a vacuous comparison: the particles do show.
        EXPECT_GT(compare(strip, content).above2, strip.pixels() / 1000) << "no particle shows";
        const Difference d = compare(strip, before);
        EXPECT_LE(d.above2, strip.pixels() / 1000)
            << d.above2 << " pixels differ by more than 2 levels; " << d.changed << " differ, at most by " << d.largest;

        const bool onSheet = std::string(c.name).rfind("sparse", 0) == 0;
        if (dumpDir != nullptr && *dumpDir != '\0' && onSheet)
        {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            const Image quadWire = redraw(quadFlat, false);
            const Image stripWire = redraw(stripFlat, false);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            Image amplified = strip;
            for (int i = 0; i < strip.pixels(); ++i)
            {
                int most = 0;
                for (int k = 0; k < 3; ++k)
                    most = std::max(most, std::abs(strip.channel(i, k) - before.channel(i, k)));
                for (int k = 0; k < 3; ++k)
                    amplified.rgba[static_cast<std::size_t>(i * 4 + k)] =
                        static_cast<unsigned char>(std::min(255, most * 64));
            }
            const std::string look = c.name == std::string("sparse") ? "Blur A 0" : "Blur A 1";
            std::vector<cv::Mat> row = {
                labelled(crop(before, &quadWire), "before: bounding quads, " + look),
                labelled(crop(strip, &stripWire), "after: strips along the shape, " + look),
                labelled(crop(amplified, nullptr), "difference x 64 (max " + std::to_string(d.largest) + " levels)")};
            cv::Mat joined;
            cv::hconcat(row, joined);
            sheetRows.push_back(joined);
        }
    }
    if (!sheetRows.empty())
    {
        cv::Mat sheet;
        cv::vconcat(sheetRows, sheet);
        EXPECT_TRUE(cv::imwrite(std::string(dumpDir) + "/particle-hull-before-after.png", sheet));
    }
}

TEST_F(ParticleStrip, StaysInsideTheQuadAndCoversLess)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.name);
        start(c);
        if (HasFatalFailure())
            return;
        const Image quadCover = redraw(quadFlat, false);
        const Image stripCover = redraw(stripFlat, false);
        const Image stripWithoutSize = redraw(stripFlat, false, false);
        // A pixel beside a quad's pixel: a strip vertex on a quad's edge is
        // on it only up to rounding, which may take in a pixel whose centre
        // lies on that edge.
        const auto besideQuad = [&](int i)
        {
            const int x = i % width, y = i / width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height && quadCover.channel(ny * width + nx, 0) != 0)
                        return true;
                }
            return false;
        };
        int outside = 0, beyond = 0, quadPixels = 0, stripPixels = 0, unlike = 0;
        for (int i = 0; i < quadCover.pixels(); ++i)
        {
            const bool inQuad = quadCover.channel(i, 0) != 0;
            const bool inStrip = stripCover.channel(i, 0) != 0;
            quadPixels += inQuad;
            stripPixels += inStrip;
            outside += inStrip && !inQuad;
            beyond += inStrip && !inQuad && !besideQuad(i);
            unlike += (stripWithoutSize.channel(i, 0) != 0) != inQuad;
        }
        EXPECT_EQ(beyond, 0) << "pixels drawn beyond the bounding quads";
        EXPECT_LE(outside * 10000, quadPixels) << "pixels on the quads' edges taken in by rounding";
        EXPECT_LE(stripPixels, quadPixels);
        // Without the viewport size the strip cannot know the edge width and
        // falls back to the whole quad.
        EXPECT_EQ(unlike, 0);
    }
}

// With the default look the strips are far smaller than the quads, and
// they stay strips of 4 to 12 vertices, one per particle.
TEST_F(ParticleStrip, FollowsTheShapeWithFewVertices)
{
    for (const float blurA : {0.0f, 1.0f})
    {
        SCOPED_TRACE(blurA);
        start({"", 1920, 1080, {{"Blur A", blurA}, {"Num particles", 0.1f}}});
        if (HasFatalFailure())
            return;
        const auto measure = [&](const ShaderProgram& program, GLenum target)
        { return static_cast<double>(particledraw::query(target, [&] { redraw(program, false); })); };
        const double quadPixels = measure(quadFlat, GL_SAMPLES_PASSED);
        const double stripPixels = measure(stripFlat, GL_SAMPLES_PASSED);
        const double triangles = measure(stripFlat, GL_PRIMITIVES_GENERATED);
        EXPECT_LT(stripPixels, 0.7 * quadPixels);
        EXPECT_GE(triangles, 2.0 * count);
        EXPECT_LE(triangles, 10.0 * count);
    }
}
