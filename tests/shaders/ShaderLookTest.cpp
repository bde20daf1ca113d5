// What the effect's five shader texts draw, on a real headless context: their
// interface, the sample and content modes of the main program, and the
// particle shapes. With SKEINFLY_DUMP_DIR set, the renders are also written
// there as PNG files, so that the look can be judged by eye.
#include "DebugLog.h"
#include "EffectBase.h"
#include "GLTest.h"
#include "HostFramebuffer.h"
#include "HsbColour.h"
#include "ScrambledText.h"
#include "ScreenQuad.h"
#include "ShaderBlocks.h"
#include "ShaderKey.h"
#include "ShaderProgram.h"
#include "SkeinflyEffect.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Used for particle headings and for the angles of the preview outline; radians throughout.
constexpr float pi = 3.14159265f;
using Uniforms = std::map<std::string, float>;

// One particle as the effect uploads it: clip-space position, then heading,
// reach, moved and variation.
struct Spark
{
    // drawParticles packs x and y with a zero z into attribute 0, and heading, reach, moved and
    // variation into attribute 1. The interface check expects those two locations as vec3 and
    // vec4.
    float x, y, heading, reach, moved, variation;
};

// Pixels as read() returns them, four bytes per pixel with alpha last. dump flips the rows before
// writing a PNG.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // There is no bounds check, so x must lie in 0..width-1 and y in 0..height-1. Example: at(3,
    // 2) on a width of 8 points at byte (2 * 8 + 3) * 4 = 76.
    const unsigned char* at(int x, int y) const { return &rgba[static_cast<std::size_t>((y * width + x) * 4)]; }
};

// The values that the effect's defaults put into the particle program.
Uniforms particleDefaults()
{
    // Callers copy this map and override single entries, so every particle draw sets all ten of
    // these floats plus the nine colour components.
    Uniforms u = {
        {"speedfactor", 0.02f}, {"totalFade", 1.0f}, {"taleSize", 0.3f}, {"tale", 0.8f},      {"a", 0.0f},
        {"b", 0.06f},           {"offset", 0.0f},    {"scale", 0.35f},   {"threshold", 0.5f}, {"alpha", 0.25f}};
    // Each hue fraction becomes whole degrees through the int cast: 0.123 * 360 = 44.28 gives 44,
    // 0.234 gives 84 and 0.345 gives 124.
    const float hues[] = {0.123f, 0.234f, 0.345f};
    for (int k = 0; k < 3; ++k)
    {
        // Saturation and brightness are passed as 2.0. The premultiplied-range check notes that
        // the resulting components can leave 0..1.
        const auto rgb = HsbColour::toRgb(static_cast<int>(hues[k] * 360.0f), 2.0, 2.0);
        // Produces c1r..c3b, the same names that appear in parameterUniforms.
        const std::string c = "c" + std::to_string(k + 1);
        u[c + "r"] = rgb[0];
        u[c + "g"] = rgb[1];
        u[c + "b"] = rgb[2];
    }
    return u;
}

// Also writes a magnified part of the upper left, to judge single particles.
void dump(const std::string& name, const Image& image)
{
    // An unset or empty variable turns every dump into a no-op, so the checks never depend on the
    // file system.
    const char* dir = std::getenv("SKEINFLY_DUMP_DIR");
    if (dir == nullptr || *dir == '\0')
        return;
    // The Mat wraps the vector's bytes without copying. The const_cast is only there because
    // cv::Mat takes a non-const pointer; flip only reads from it.
    cv::Mat rgba(image.height, image.width, CV_8UC4, const_cast<unsigned char*>(image.rgba.data()));
    cv::Mat flipped, bgr, magnified;
    // Flip code 0 mirrors the rows, so the image's last row becomes the PNG's top row.
    cv::flip(rgba, flipped, 0);
    // imwrite expects BGR order; the conversion also drops alpha, so transparent areas appear
    // black.
    cv::cvtColor(flipped, bgr, cv::COLOR_RGBA2BGR);
    cv::imwrite(std::string(dir) + "/" + name + ".png", bgr);
    // Takes the quarter-size region that starts an eighth in from the top left and scales it by 4
    // with nearest sampling, so single pixels stay sharp. On a 256 target that is the 64 x 64
    // block at (32, 32), written as 256 x 256.
    cv::resize(bgr(cv::Rect(image.width / 8, image.height / 8, image.width / 4, image.height / 4)), magnified, {}, 4.0,
               4.0, cv::INTER_NEAREST);
    cv::imwrite(std::string(dir) + "/" + name + "-magnified.png", magnified);
    // Only large frames such as the 1280 x 720 preview also get a half-size copy, here 640 x 360.
    if (image.width >= 1280)
    {
        cv::Mat small;
        cv::resize(bgr, small, {}, 0.5, 0.5, cv::INTER_AREA);
        cv::imwrite(std::string(dir) + "/" + name + "-small.png", small);
    }
}

// The fixture builds both effect programs once per test on GLTest's context, and offers helpers
// that draw into an offscreen target and read it back. Every draw helper leaves programs,
// blending, textures and buffers unbound or disabled again.
class ShaderLook : public GLTest
{
protected:
    // When GLTest skips, for example without a context, both SetUp and TearDown skip all GL work.
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // Every debug log message is collected, so a test can require that building produced none.
        setDebugLogObserver([this](const std::string& message) { messages.push_back(message); });
        const auto& keyA = shaderkey::keyA();
        const auto& keyB = shaderkey::keyB();
        // The main program's two texts are restored with keyA, and the particle program's three
        // with keyB.
        const juce::String mainVertex = restoreText(shaderblocks::mainVertex, shaderblocks::mainVertexLength, keyA);
        const juce::String mainFragment =
            restoreText(shaderblocks::mainFragment, shaderblocks::mainFragmentLength, keyA);
        // The main program is built in one call. The particle program is compiled stage by stage,
        // geometry included, and then linked.
        mainReady = mainProgram.build(mainVertex.toRawUTF8(), mainFragment.toRawUTF8());
        // The particle program is built the way the effect builds it.
        const juce::String vertex = restoreText(shaderblocks::particleVertex, shaderblocks::particleVertexLength, keyB);
        const juce::String geometry =
            restoreText(shaderblocks::particleGeometry, shaderblocks::particleGeometryLength, keyB);
        const juce::String fragment =
            restoreText(shaderblocks::particleFragment, shaderblocks::particleFragmentLength, keyB);
        particleProgram.compileStage(vertex.toRawUTF8(), GL_VERTEX_SHADER);
        particleProgram.compileStage(geometry.toRawUTF8(), GL_GEOMETRY_SHADER);
        particleProgram.compileStage(fragment.toRawUTF8(), GL_FRAGMENT_SHADER);
        particleReady = particleProgram.link();
        quad.create();
        // A fatal failure here makes gtest skip the test body, but TearDown still runs and
        // releases what was created.
        ASSERT_TRUE(mainReady && particleReady) << "programs did not build";
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            // Detached first, so later log output cannot reach the messages vector of a fixture
            // that is being destroyed.
            setDebugLogObserver({});
            target.release();
            quad.release();
            mainProgram.release();
            particleProgram.release();
            // Every texture made through texture() is recorded in textures and deleted only here.
            for (GLuint t : textures)
                glDeleteTextures(1, &t);
        }
        GLTest::TearDown();
    }

    // Makes a fresh target of the given size current, cleared to a colour.
    void useTarget(int width, int height, float r = 0.0f, float g = 0.0f, float b = 0.0f, float a = 0.0f)
    {
        // read() takes its size from these fields, so useTarget must run before any read.
        targetWidth = width;
        targetHeight = height;
        ASSERT_TRUE(target.create(width, height));
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    Image read() const
    {
        Image image;
        image.width = targetWidth;
        image.height = targetHeight;
        // Reads the whole target, whatever viewport was in force for the draw.
        image.rgba = readPixels(target.framebuffer(), image.width, image.height);
        return image;
    }

    GLuint texture(int width, int height, const std::vector<unsigned char>& rgba)
    {
        // Recorded so that TearDown can delete it.
        textures.push_back(makeTexture(width, height, rgba));
        return textures.back();
    }

    // The program must already be current. Names the program lacks give location -1, which
    // glUniform1f ignores, so one map can carry names that only some programs use.
    static void setAll(GLuint program, const Uniforms& uniforms)
    {
        for (const auto& [name, value] : uniforms)
            glUniform1f(glGetUniformLocation(program, name.c_str()), value);
    }

    // One pass of the main program over the current target.
    void drawMain(GLuint picture, float use, const Uniforms& uniforms, float zoom = 1.0f, float maxst = 1.0f)
    {
        // use selects the mode: the callers pass 0 for sample passes and 1 for content passes.
        // Both components of zoom and of maxst get the same value. The picture goes on unit 0,
        // where the single sampler keeps its default of 0.
        const GLuint program = mainProgram.name();
        glUseProgram(program);
        setAll(program, uniforms);
        glUniform1f(glGetUniformLocation(program, "use"), use);
        glUniform2f(glGetUniformLocation(program, "zoom"), zoom, zoom);
        glUniform2f(glGetUniformLocation(program, "maxst"), maxst, maxst);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, picture);
        quad.draw();
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }

    // The particle draw as the effect makes it: two tightly packed buffers,
    // points, blending by "Blend", the viewport size.
    void drawParticles(const std::vector<Spark>& particles, const Uniforms& uniforms, bool add = false)
    {
        // Two separate, tightly packed arrays (stride 0) of three and four floats per particle,
        // matching attribute locations 0 and 1.
        std::vector<float> positions, attributes;
        for (const auto& p : particles)
        {
            positions.insert(positions.end(), {p.x, p.y, 0.0f});
            attributes.insert(attributes.end(), {p.heading, p.reach, p.moved, p.variation});
        }
        GLuint vertexArray = 0, buffers[2] = {};
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(2, buffers);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(attributes.size() * sizeof(float)), attributes.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);

        // With add, the blend is additive weighted by source alpha. Otherwise it is the
        // premultiplied "over" blend, which is why the range check requires colour not to exceed
        // alpha.
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        if (add)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(particleProgram.name());
        setAll(particleProgram.name(), uniforms);
        // resolution is the current viewport size, so a caller's glViewport changes how the
        // geometry stage sizes its strips.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        particleProgram.setVec2("resolution", static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
        // One point per particle; the geometry stage, which takes points as input, expands each
        // one.
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particles.size()));
        glDisable(GL_BLEND);
        glUseProgram(0);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The buffers and vertex array exist only for this one draw.
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vertexArray);
    }

    // One particle alone on a transparent square target.
    Image single(const Spark& p, const Uniforms& uniforms, int size = 256)
    {
        // The target is cleared to transparent black, so any nonzero alpha comes from the
        // particle. With the default size, clip position (0, 0) lands on pixel centre (128, 128).
        useTarget(size, size);
        drawParticles({p}, uniforms);
        return read();
    }

    ShaderProgram mainProgram;
    ShaderProgram particleProgram;
    bool mainReady = false;
    bool particleReady = false;
    ScreenQuad quad;
    HostFramebuffer target;
    int targetWidth = 0;
    int targetHeight = 0;
    std::vector<GLuint> textures;
    std::vector<std::string> messages;
};

// A location and GL type for one active attribute.
struct Attribute
{
    GLint location;
    GLenum type;
};

// Names are truncated to 63 characters, and the array size is ignored.
std::map<std::string, Attribute> activeAttributes(GLuint program)
{
    std::map<std::string, Attribute> result;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        // The location is queried separately, because glGetActiveAttrib's index is not the
        // attribute's location.
        result[name] = {glGetAttribLocation(program, name), type};
    }
    return result;
}

// GL reports an array uniform under its name followed by "[0]", which is why "spectrum[0]" appears
// in the lists below.
std::map<std::string, GLenum> activeUniforms(GLuint program)
{
    std::map<std::string, GLenum> result;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        result[name] = type;
    }
    return result;
}

// The user parameters that both programs may read.
const std::set<std::string> parameterUniforms = {"offset", "scale", "threshold", "c1r", "c1g", "c1b",  "c2r",
                                                 "c2g",    "c2b",   "c3r",       "c3g", "c3b", "alpha"};

// Alpha-weighted shape of a render around a pixel, along and across a heading.
struct Spread
{
    // total is the sum of alpha. ahead and behind split that sum by the sign of the along
    // distance. The two squared fields are alpha-weighted second moments, and centroidAlong is the
    // alpha-weighted mean along distance. covered counts pixels with any alpha.
    double total = 0, ahead = 0, behind = 0, alongSquared = 0, acrossSquared = 0, centroidAlong = 0;
    int covered = 0;
    double peakDistance = 0;
};

Spread spreadOf(const Image& image, float cx, float cy, float heading)
{
    Spread s;
    // A unit vector along the heading, in pixel rows and columns.
    const double dx = std::cos(heading), dy = std::sin(heading);
    int peak = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const int a = image.at(x, y)[3];
            if (a == 0)
                continue;
            // Measured from pixel centres. Example: with the centre at (128, 128) and heading 0,
            // pixel (130, 128) gives along 2.5 and across 0.5.
            const double px = x + 0.5 - cx, py = y + 0.5 - cy;
            const double along = px * dx + py * dy, across = py * dx - px * dy;
            s.total += a;
            s.covered += 1;
            (along > 0 ? s.ahead : s.behind) += a;
            s.alongSquared += a * along * along;
            s.acrossSquared += a * across * across;
            s.centroidAlong += a * along;
            // The strict comparison keeps the first of several equal peaks in row-major order.
            if (a > peak)
            {
                peak = a;
                s.peakDistance = std::hypot(px, py);
            }
        }
    // With nothing drawn, every field stays 0 and the division is skipped.
    if (s.total > 0)
        s.centroidAlong /= s.total;
    return s;
}
} // namespace

TEST_F(ShaderLook, BothProgramsBuildWithTheirInterface)
{
    // gtest evaluates the streamed front() only when the expectation fails, that is, only when
    // messages is not empty.
    EXPECT_TRUE(messages.empty()) << messages.front();

    const auto mainAttributes = activeAttributes(mainProgram.name());
    // Keyed by location rather than name, so only locations 0 and 1 and their types are pinned.
    ASSERT_EQ(mainAttributes.size(), 2u);
    std::map<GLint, GLenum> byLocation;
    for (const auto& [name, attribute] : mainAttributes)
        byLocation[attribute.location] = attribute.type;
    EXPECT_EQ(byLocation[0], static_cast<GLenum>(GL_FLOAT_VEC3));
    EXPECT_EQ(byLocation[1], static_cast<GLenum>(GL_FLOAT_VEC2));

    const auto particleAttributes = activeAttributes(particleProgram.name());
    ASSERT_EQ(particleAttributes.size(), 2u);
    byLocation.clear();
    for (const auto& [name, attribute] : particleAttributes)
        byLocation[attribute.location] = attribute.type;
    EXPECT_EQ(byLocation[0], static_cast<GLenum>(GL_FLOAT_VEC3));
    EXPECT_EQ(byLocation[1], static_cast<GLenum>(GL_FLOAT_VEC4));

    // Only the names the effect writes; exactly one sampler, on unit 0.
    std::set<std::string> mainAllowed = parameterUniforms;
    mainAllowed.insert({"resolution", "maxst", "use", "zoom", "type", "edges"});
    int samplers = 0;
    const auto mainUniforms = activeUniforms(mainProgram.name());
    // Every non-sampler uniform must be one the effect sets. Unlisted samplers are only counted,
    // and exactly one is required.
    for (const auto& [name, type] : mainUniforms)
        if (type == GL_SAMPLER_2D)
            ++samplers;
        else
            EXPECT_TRUE(mainAllowed.count(name)) << name;
    EXPECT_EQ(samplers, 1);
    // GL drops uniforms the shader never reads, so requiring these to be active shows that the
    // main program actually uses them.
    for (const char* name : {"use", "zoom", "maxst", "type", "edges", "threshold", "alpha"})
        EXPECT_TRUE(mainUniforms.count(name)) << name;

    // Floats (the spectrum an array of them), and the viewport size that the
    // geometry stage fits its strips to.
    std::set<std::string> particleAllowed = parameterUniforms;
    particleAllowed.insert(
        {"speedfactor", "totalFade", "taleSize", "tale", "a", "b", "audioAmount", "pulse", "spectrum[0]"});
    const auto particleUniforms = activeUniforms(particleProgram.name());
    for (const auto& [name, type] : particleUniforms)
    {
        // Every particle uniform, spectrum elements included, must be a single float, except
        // resolution, which must be a vec2.
        EXPECT_TRUE(particleAllowed.count(name) || name == "resolution") << name;
        EXPECT_EQ(type, static_cast<GLenum>(name == "resolution" ? GL_FLOAT_VEC2 : GL_FLOAT)) << name;
    }
    for (const char* name : {"speedfactor", "totalFade", "taleSize",   "tale",        "a",     "b",          "scale",
                             "c1r",         "c1g",       "c1b",        "c2r",         "c2g",   "c2b",        "c3r",
                             "c3g",         "c3b",       "resolution", "audioAmount", "pulse", "spectrum[0]"})
        EXPECT_TRUE(particleUniforms.count(name)) << name;

    GLint input = 0;
    // Confirms that the linked geometry stage takes points, the primitive drawParticles submits.
    glGetProgramiv(particleProgram.name(), GL_GEOMETRY_INPUT_TYPE, &input);
    EXPECT_EQ(input, GL_POINTS);
}

TEST_F(ShaderLook, TheEffectBuildsBothProgramsFromItsBlocks)
{
    // Goes through the effect's own InitGL and DeInitGL on a 64 x 64 viewport, rather than the
    // fixture's build, and requires no log output in between.
    SkeinflyEffect effect;
    const FFGLViewportStruct viewport{0, 0, 64, 64};
    effect.InitGL(&viewport);
    EXPECT_NE(effect.mainProgram().name(), 0u);
    EXPECT_TRUE(effect.particleProgramReady());
    EXPECT_TRUE(messages.empty()) << messages.front();
    effect.DeInitGL();
}

TEST_F(ShaderLook, SampleModeTracesTheChosenChannelAboveTheThreshold)
{
    // Black, white, red, green, blue, grey, magenta at quarter alpha, and a
    // dark cyan of hue 0.54, saturation 0.8, luminance 0.54, alpha 0.78.
    const std::vector<unsigned char> pixels = {0, 0, 0,   255, 255, 255, 255, 255, 255, 0, 0,   255, 0,  255, 0,   255,
                                               0, 0, 255, 255, 100, 100, 100, 255, 255, 0, 255, 64,  40, 160, 200, 200};
    // One row of eight texels, in the order the comment above lists them.
    const GLuint picture = texture(8, 1, pixels);
    struct Case
    {
        const char* name;
        float type, threshold;
        // Character x of expected covers output pixel x: '1' requires red 255 and '0' requires red
        // 0, while green must be 0 in both cases.
        const char* expected; // per pixel: 1 shape, 0 none
    };
    // Example: "alpha" at 0.5 gives 0 only for the magenta pixel (alpha 64, about 0.25). "alpha
    // high" at 0.9 also drops the cyan (200, about 0.78). The 0.149 case expects the same pattern
    // as 0.15, so type may not pick its channel by exact value.
    const Case cases[] = {
        {"luminance", 0.05f, 0.5f, "01010001"},
        {"luminance low", 0.05f, 0.2f, "01110111"},
        {"red", 0.15f, 0.5f, "01100010"},
        {"red low", 0.15f, 0.1f, "01100111"},
        {"red below its value", 0.149f, 0.5f, "01100010"},
        {"green", 0.25f, 0.5f, "01010001"},
        {"blue", 0.35f, 0.5f, "01001011"},
        {"intensity", 0.45f, 0.5f, "01000011"},
        {"hue", 0.55f, 0.5f, "00001011"},
        {"hue low", 0.55f, 0.3f, "00011011"},
        {"hue high", 0.55f, 0.6f, "00001010"},
        {"saturation", 0.65f, 0.5f, "00111011"},
        {"saturation high", 0.65f, 0.9f, "00111010"},
        {"saturation, not chroma", 0.65f, 0.7f, "00111011"},
        {"alpha", 0.75f, 0.5f, "11111101"},
        {"alpha high", 0.75f, 0.9f, "11111100"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clearing to half grey leaves about 128 in any pixel the pass does not write, which fails
        // both 255 and 0.
        useTarget(8, 1, 0.5f, 0.5f, 0.5f, 0.5f);
        drawMain(picture, 0.0f, {{"type", c.type}, {"threshold", c.threshold}});
        const Image image = read();
        for (int x = 0; x < 8; ++x)
        {
            EXPECT_EQ(image.at(x, 0)[0], c.expected[x] == '1' ? 255 : 0) << "pixel " << x;
            EXPECT_EQ(image.at(x, 0)[1], 0) << "pixel " << x;
        }
    }
}

// Only the 4 x 4 corner may be sampled: any texel read beyond it is white, and that would show up
// where black is expected.
TEST_F(ShaderLook, SampleModeMapsZoomAndMaxstOntoThePicture)
{
    // A 4 x 4 picture in the corner of an 8 x 8 texture whose rest is white:
    // white where x < 2 and y >= 2.
    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const unsigned char v = (x < 2 && y >= 2) ? 255 : 0;
            for (int k = 0; k < 3; ++k)
                rgba[static_cast<std::size_t>((y * 8 + x) * 4 + k)] = v;
        }
    const GLuint picture = texture(8, 8, rgba);
    // An 8 x 8 sample drawn with a 16 x 16 viewport, as a sample pass at half
    // the output size draws it.
    useTarget(8, 8);
    // Set after useTarget, so the 16 x 16 viewport is the one in force for the draw. Only its
    // lower 8 x 8 quarter lands in the target.
    glViewport(0, 0, 16, 16);
    // Output pixel (x, y) must equal corner texel (x / 2, y / 2). Example: pixel (3, 5) maps to
    // texel (1, 2), which is white.
    drawMain(picture, 0.0f, {{"type", 0.05f}, {"threshold", 0.5f}}, 2.0f, 0.5f);
    const Image image = read();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.at(x, y)[0], (x / 2 < 2 && y / 2 >= 2) ? 255 : 0) << x << ", " << y;
}

TEST_F(ShaderLook, ContentModeShowsThePictureScaledByAlpha)
{
    // Four RGBA texels placed in the 2 x 2 corner of a white 8 x 8 texture. The last texel has
    // alpha 128.
    const std::vector<unsigned char> pixels = {200, 100, 40, 255, 255, 255, 255, 255, 0, 0, 0, 255, 80, 160, 240, 128};
    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 4; ++k)
                rgba[static_cast<std::size_t>((y * 8 + x) * 4 + k)] =
                    pixels[static_cast<std::size_t>((y * 2 + x) * 4 + k)];
    const GLuint picture = texture(8, 8, rgba);
    for (float alpha : {0.0f, 0.25f, 0.6f, 1.0f})
    {
        SCOPED_TRACE(alpha);
        useTarget(2, 2);
        // Zoom belongs to the sample pass only.
        drawMain(picture, 1.0f, {{"alpha", alpha}, {"type", 0.15f}}, 3.0f, 0.25f);
        const Image image = read();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const unsigned char* in = &pixels[static_cast<std::size_t>((y * 2 + x) * 4)];
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(image.at(x, y)[k], in[k] * alpha, 1.01) << x << ", " << y << " channel " << k;
                EXPECT_EQ(image.at(x, y)[3], in[3]);
            }
    }
}

TEST_F(ShaderLook, AParticleLeavesThePictureUnchangedWhereItHasNoAlpha)
{
    // A varied, fully opaque pattern from (i * 37) % 251, so that any change to a pixel is visible
    // in its bytes.
    std::vector<unsigned char> rgba(64 * 64 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<unsigned char>((i * 37) % 251);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    const GLuint picture = texture(64, 64, rgba);
    const Spark p{0.1f, -0.2f, 2.5f, 0.05f, 0.01f, 0.3f};
    Uniforms u = particleDefaults();
    u["scale"] = 1.5f;
    u["a"] = 0.3f;
    // The particle's footprint on a transparent target of the same size, used as a mask for where
    // drawing may change the picture.
    const Image alone = single(p, u, 64);
    for (bool add : {false, true})
    {
        SCOPED_TRACE(add ? "add" : "alpha");
        useTarget(64, 64);
        drawMain(picture, 1.0f, {{"alpha", 1.0f}});
        const Image before = read();
        drawParticles({p}, u, add);
        const Image after = read();
        int untouched = 0, changed = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // All four bytes are compared, so even a change to alpha counts.
                const bool same = std::equal(before.at(x, y), before.at(x, y) + 4, after.at(x, y));
                if (alone.at(x, y)[3] == 0)
                {
                    EXPECT_TRUE(same) << x << ", " << y;
                    ++untouched;
                }
                else if (!same)
                    ++changed;
            }
        // More than half of the 4096 pixels must lie outside the footprint, and more than 10
        // inside it must change, so the mask is neither empty nor everything.
        EXPECT_GT(untouched, 64 * 64 / 2);
        EXPECT_GT(changed, 10);
    }
}

TEST_F(ShaderLook, AParticleStreaksAlongItsHeading)
{
    // Covers both axes, a diagonal, and the wrap at plus or minus pi.
    const float headings[] = {0.0f, pi / 2, -pi / 4, 3.0f, -pi};
    for (float heading : headings)
    {
        SCOPED_TRACE(heading);
        Uniforms u = particleDefaults();
        u["scale"] = 2.0f;
        const Image image = single({0.0f, 0.0f, heading, 0.05f, 0.01f, 0.5f}, u);
        // File names use the heading times 100, truncated: -pi/4 gives -78 and -pi gives -314.
        dump("streak-" + std::to_string(static_cast<int>(heading * 100)), image);
        const Spread s = spreadOf(image, 128.0f, 128.0f, heading);
        ASSERT_GT(s.total, 0.0);
        // The brightest pixel must sit within 6 pixels of the particle's position. Most alpha must
        // trail behind it, the centroid must lie more than 2 pixels back, and the along spread
        // must exceed four times the across spread.
        EXPECT_LT(s.peakDistance, 6.0);
        EXPECT_GT(s.behind, 3.0 * s.ahead);
        EXPECT_LT(s.centroidAlong, -2.0);
        EXPECT_GT(s.alongSquared, 4.0 * s.acrossSquared);
    }
}

TEST_F(ShaderLook, ParticleOutputIsPremultipliedWithinRange)
{
    // The default colours leave 0..1 ((2.0, 0.93, -2.0) and the like).
    std::vector<Spark> particles;
    // 24 particles on a ring of radius 0.6, each heading along the tangent (angle plus pi/2).
    for (int i = 0; i < 24; ++i)
    {
        const float t = static_cast<float>(i) / 24.0f;
        particles.push_back(
            {0.6f * std::cos(t * 2 * pi), 0.6f * std::sin(t * 2 * pi), t * 2 * pi + pi / 2, 0.02f, 0.015f, t});
    }
    // The first entry keeps the defaults. The last pushes scale and two colour components far
    // outside 0..1.
    const std::vector<Uniforms> settings = {{},
                                            {{"a", 1.0f}, {"b", 1.0f}},
                                            {{"tale", 1.0f}, {"taleSize", 1.0f}},
                                            {{"scale", 4.0f}, {"c1r", 9.0f}, {"c2g", -9.0f}}};
    for (const auto& changes : settings)
    {
        Uniforms u = particleDefaults();
        for (const auto& [name, value] : changes)
            u[name] = value;
        useTarget(128, 128);
        drawParticles(particles, u);
        const Image image = read();
        int visible = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
            {
                const unsigned char* px = image.at(x, y);
                for (int k = 0; k < 3; ++k)
                    ASSERT_LE(px[k], px[3] + 1) << x << ", " << y;
                visible += px[3] > 0;
            }
        // Requires more visible pixels than there are particles, so the range check cannot pass on
        // an empty render.
        EXPECT_GT(visible, 24);
    }
}

TEST_F(ShaderLook, ParticlesThatCannotBeSeenDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Spark particle;
        Uniforms changes;
    };
    // Each case must leave every byte of the transparent target at 0. In the last case, a = 1
    // widens the particle while its position (2.5, -2.5) lies outside clip space.
    const Case cases[] = {
        {"totalFade 0", {0, 0, 1, 0.1f, 0.01f, 0.5f}, {{"totalFade", 0.0f}}},
        {"scale 0", {0, 0, 1, 0.1f, 0.01f, 0.5f}, {{"scale", 0.0f}}},
        {"heading not a number", {0, 0, nan, 0.1f, 0.01f, 0.5f}, {}},
        {"position not a number", {nan, nan, 1, 0.1f, 0.01f, 0.5f}, {}},
        {"moved infinite", {0, 0, 1, 0.1f, inf, 0.5f}, {}},
        {"outside the output", {2.5f, -2.5f, 1, 0.1f, 0.01f, 0.5f}, {{"a", 1.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Uniforms u = particleDefaults();
        for (const auto& [name, value] : c.changes)
            u[name] = value;
        const Image image = single(c.particle, u, 64);
        for (std::size_t i = 0; i < image.rgba.size(); ++i)
            ASSERT_EQ(image.rgba[i], 0) << "byte " << i;
    }
}

TEST_F(ShaderLook, ParticleParametersDoWhatTheirNamesSay)
{
    struct Case
    {
        const char* name;
        // apply sets either a uniform or the particle's moved to the given value. metric picks the
        // Spread field to compare.
        std::function<void(Spark&, Uniforms&, float)> apply;
        float low, high;
        double Spread::*metric;
        bool grows;
    };
    const auto uniform = [](const char* name) { return [name](Spark&, Uniforms& u, float v) { u[name] = v; }; };
    const auto moved = [](Spark& p, Uniforms&, float v) { p.moved = v; };
    // Growing cases need high above low by more than 20%; the totalFade case needs it below 80%.
    const Case cases[] = {
        {"Scale widens", uniform("scale"), 1.0f, 2.0f, &Spread::acrossSquared, true},
        {"Tale lengthens the trail", uniform("tale"), 0.2f, 0.9f, &Spread::behind, true},
        {"Tale Size thickens the trail", uniform("taleSize"), 0.1f, 0.7f, &Spread::behind, true},
        {"speed stretches", moved, 0.0f, 0.02f, &Spread::alongSquared, true},
        {"speedfactor stretches", uniform("speedfactor"), 0.0f, 0.05f, &Spread::alongSquared, true},
        {"Blur A glows", uniform("a"), 0.0f, 0.5f, &Spread::total, true},
        {"Blur B softens", uniform("b"), 0.0f, 0.3f, &Spread::acrossSquared, true},
        {"totalFade fades", uniform("totalFade"), 1.0f, 0.3f, &Spread::total, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        double measured[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            // Clip x 0.5 on a 256 target puts the particle at pixel (192, 128), the centre passed
            // to spreadOf. The heading is 0, so along is the x axis.
            Spark p{0.5f, 0.0f, 0.0f, 0.05f, 0.01f, 0.5f};
            Uniforms u = particleDefaults();
            u["scale"] = 1.5f;
            c.apply(p, u, k == 0 ? c.low : c.high);
            const Image image = single(p, u);
            measured[k] = spreadOf(image, 192.0f, 128.0f, 0.0f).*(c.metric);
        }
        if (c.grows)
            EXPECT_GT(measured[1], measured[0] * 1.2);
        else
            EXPECT_LT(measured[1], measured[0] * 0.8);
    }
}

// A frame like the effect's: a dim picture with a swarm flowing along the
// outlines of its shapes. Written only when dumping.
TEST_F(ShaderLook, PreviewFrame)
{
    const int width = 1280, height = 720;
    // The picture is written as RGBA bytes as they stand: a gradient with a filled circle and
    // rectangle.
    cv::Mat picture(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.at<cv::Vec4b>(y, x) =
                cv::Vec4b(static_cast<unsigned char>(40 + x / 16), static_cast<unsigned char>(30 + y / 12), 90, 255);
    cv::circle(picture, {400, 360}, 220, cv::Scalar(250, 230, 200, 255), cv::FILLED);
    cv::rectangle(picture, cv::Rect(760, 180, 400, 360), cv::Scalar(220, 60, 60, 255), cv::FILLED);
    // Flipped so that row 0 of the texture is the picture's bottom row, to match the y-up outline
    // coordinates.
    cv::flip(picture, picture, 0);
    const GLuint pictureTexture =
        texture(width, height, std::vector<unsigned char>(picture.data, picture.data + picture.total() * 4));

    // Outline points in picture units (y up), walking order.
    const auto outline = [&](float t) -> std::pair<float, float>
    {
        // The first 0.55 of t walks the circle. The rest walks the rectangle's 1520-pixel
        // perimeter (2 x (400 + 360)). Example: t = 0.775 gives u = 760, which starts the third
        // edge at (1160, 540).
        if (t < 0.55f)
        {
            const float angle = t / 0.55f * 2 * pi;
            return {(400.0f + 220.0f * std::cos(angle)) / width, 1.0f - (360.0f + 220.0f * std::sin(angle)) / height};
        }
        float u = (t - 0.55f) / 0.45f * 1520.0f;
        float x = 760, y = 180;
        if (u < 400)
            x += u;
        else if (u < 760)
            x = 1160, y += u - 400;
        else if (u < 1160)
            x = 1160 - (u - 760), y = 540;
        else
            x = 760, y = 540 - (u - 1160);
        return {x / width, 1.0f - y / height};
    };
    // The fixed seed keeps the swarm, and so every dumped frame, the same from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Spark> particles;
    // Each particle sits near its outline point, offset by at most half its reach. Its heading
    // points toward the point 0.002 further along, plus up to 0.3 rad either way. Multiplying two
    // uniform draws skews reach toward small values.
    for (int i = 0; i < 2496; ++i)
    {
        const float t = static_cast<float>(i) / 2496.0f;
        const float phase = std::fmod(t + unit(random) * 0.01f, 1.0f);
        const auto [x, y] = outline(phase);
        const auto [nx, ny] = outline(std::fmod(phase + 0.002f, 1.0f));
        const float reach = 0.005f + 0.06f * unit(random) * unit(random);
        const float orbit = unit(random) * 2 * pi;
        const float px = x + std::cos(orbit) * reach * 0.5f, py = y + std::sin(orbit) * reach * 0.5f;
        const float heading = std::atan2(ny - y, nx - x) + (unit(random) - 0.5f) * 0.6f;
        particles.push_back(
            {(px - 0.5f) * 2, (py - 0.5f) * 2, heading, reach, 0.002f + 0.01f * unit(random), unit(random)});
    }

    // "preview-add" differs from "preview" only in the blend mode chosen at the draw.
    const std::vector<std::pair<std::string, Uniforms>> looks = {
        {"preview", {}},
        {"preview-add", {}},
        {"preview-glow", {{"a", 0.4f}, {"b", 0.15f}}},
        {"preview-long", {{"tale", 1.0f}, {"taleSize", 0.8f}, {"speedfactor", 0.08f}}},
        {"preview-big", {{"scale", 1.0f}}},
        {"preview-colours",
         {{"c1r", 1.0f},
          {"c1g", 0.2f},
          {"c1b", 0.1f},
          {"c2r", 0.2f},
          {"c2g", 0.6f},
          {"c2b", 1.0f},
          {"c3r", 1.0f},
          {"c3g", 0.9f},
          {"c3b", 0.3f}}},
    };
    for (const auto& [name, changes] : looks)
    {
        Uniforms u = particleDefaults();
        for (const auto& [uniformName, value] : changes)
            u[uniformName] = value;
        useTarget(width, height);
        drawMain(pictureTexture, 1.0f, {{"alpha", 0.25f}});
        const Image base = read();
        drawParticles(particles, u, name == "preview-add");
        const Image frame = read();
        // Checked even without dumping, so the swarm must change the frame in every look.
        EXPECT_NE(frame.rgba, base.rgba);
        dump(name, frame);
    }
}
