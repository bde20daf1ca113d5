// Pinned hashes of whole frames and particle steps. A change meant to leave
// the picture alone (a restructuring of how parameters reach the shaders, of
// the GL bracket, of the step) must leave every pixel and every particle
// value as it was; one that alters any of them shows here, with the new
// hash printed for the case. Mesa's llvmpipe rasterises the same frame to
// the same bytes, and the particles start from a seeded generator, so the
// hashes are exact. A change that is meant to alter the picture pins the
// printed hashes anew.
#include "EffectFixture.h"
#include "LoadedModule.h"
#include "MotionValues.h"
#include "ParticleSwarm.h"
#include "Scenes.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// FNV-1a over bytes, 64 bits.
class Hash
{
public:
    void add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t k = 0; k < size; ++k)
            value = (value ^ bytes[k]) * 0x100000001b3ull;
    }
    template <typename T> void add(const std::vector<T>& items) { add(items.data(), items.size() * sizeof(T)); }
    void add(const std::string& text) { add(text.data(), text.size() + 1); }
    std::uint64_t get() const { return value; }

private:
    std::uint64_t value = 0xcbf29ce484222325ull;
};

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(value));
    return text;
}

// A parameter set by its host name from a frame on.
struct Change
{
    int frame;
    const char* parameter;
    float value;
};

struct FrameCase
{
    const char* name;
    std::vector<Change> changes;
    std::uint64_t expected;
    // The host also sends a beat and a loud spectrum every frame.
    bool music = false;
};

// Coloured shapes on black, so that the channels, the threshold and the
// outlines all have something to tell apart.
TestPicture shapes(int width, int height)
{
    TestPicture picture(width, height, TestPicture::black);
    picture.box(width / 8, height / 6, width / 2, height / 2, {230, 40, 20, 255});
    picture.box(5 * width / 8, height / 5, 7 * width / 8, 4 * height / 5, {30, 200, 90, 180});
    picture.paint(
        [&](int x, int y)
        {
            const int dx = x - width / 3, dy = y - 2 * height / 3;
            return dx * dx + dy * dy < (height / 5) * (height / 5);
        },
        {60, 90, 250, 255});
    // A white frame with a hole: an outer and an inner outline, of which
    // "Single Shape" keeps only the outer.
    picture.box(width / 16, 3 * height / 4, width / 2, 15 * height / 16, TestPicture::white);
    picture.box(width / 8, 13 * height / 16, 3 * width / 8, 7 * height / 8, TestPicture::black);
    return picture;
}
} // namespace

class FrameHashTest : public EffectFixture
{
protected:
    static constexpr int frames = 12;

    // Frames of a fresh instance whose particles start from a known state,
    // hashed pixel by pixel.
    std::uint64_t run(const FrameCase& c)
    {
        destroy(effect);
        // makeEffect's steps, with the instance's own generator seeded before
        // InitGL takes the particles' first step.
        effect = std::make_unique<SkeinflyEffect>();
        effect->seedParticles(20261213);
        for (const auto& info : effect->ParamInfos())
            effect->SetFloatParameter(info.ID, info.defaultValue);
        const FFGLViewportStruct viewport{0, 0, width, height};
        effect->InitGL(&viewport);
        Hash hash;
        for (int f = 0; f < frames; ++f)
        {
            for (const auto& change : c.changes)
                if (change.frame == f)
                    set(*effect, change.parameter, change.value);
            if (c.music)
            {
                // A bar every ten frames: beats and a bar line pass.
                effect->SetBeatInfo(600.0f, static_cast<float>(f % 10) / 10.0f);
                for (unsigned band = 0; band < 64; ++band)
                    effect->SetParameterElementValue(static_cast<unsigned>(param("Audio spectrum")), band,
                                                     static_cast<float>(band % 5) * 0.5f);
            }
            EXPECT_EQ(frame(*effect), FF_SUCCESS) << c.name;
            hash.add(readPixels(host.framebuffer(), width, height));
        }
        return hash.get();
    }
};

// Built against Debian 13 (gcc 14, glibc 2.41) these frames come out
// otherwise: each parameter alone hashes alike on both releases but
// "Wobble", whose longer moves bring out a difference in the last bits of
// the particles' steps, as the parameters together do. Each release pins its
// own; the shipped module is built on Debian 12 and draws the second.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 41)
constexpr std::uint64_t everyParameterHash = 0xb7ea30309f324679ull;
#else
constexpr std::uint64_t everyParameterHash = 0xe307b256d9b96906ull;
#endif

TEST_F(FrameHashTest, InProcessFramesKeepTheirPixels)
{
    setPicture(shapes(width, height));
    const FrameCase cases[] = {
        {"defaults", {}, 0x308f556e45ac8b90ull},
        // At their defaults the beat and sound options leave the frames as
        // they were before there were any.
        {"defaults with a beat and a spectrum sent", {}, 0x308f556e45ac8b90ull, true},
        {"additive blending", {{0, "Blend", 1.0f}}, 0xa40c20d522ca95c6ull},
        {"single shape on, then off", {{0, "Single Shape", 1.0f}, {6, "Single Shape", 0.0f}}, 0x02bbba5b128bd2feull},
        {"colours",
         {{0, "Color 1", 0.6f},
          {0, "Color 1_saturati", 0.8f},
          {0, "Color 1_brighthn", 1.0f},
          {0, "Color 2", 0.9f},
          {0, "Color 2_saturati", 0.5f},
          {0, "Color 3_brighthn", 0.3f},
          {4, "Color 3", 1.0f}},
         0xed6cbd9cecde4dc4ull},
        {"every look and motion parameter",
         {{0, "Num particles", 0.8f},
          {0, "Scale", 0.6f},
          {0, "Tale", 0.3f},
          {0, "Tale Size", 0.5f},
          {0, "Blur A", 0.2f},
          {0, "Blur B", 0.3f},
          {0, "speedfactor", 0.1f},
          {0, "totalFade", 0.5f},
          {0, "Content Alpha", 0.8f},
          {0, "Threshold", 0.3f},
          {0, "Sample channel", 0.15f},
          {0, "Sample scale", 0.5f},
          {0, "Speed", 0.5f},
          {0, "Strictness", 0.2f},
          {0, "Wobble", 0.4f},
          {0, "Flyover", 0.3f},
          {0, "Auto update", 1.0f},
          {5, "Blend", 1.0f}},
         everyParameterHash},
    };
    for (const auto& c : cases)
    {
        const std::uint64_t got = run(c);
        EXPECT_EQ(got, c.expected) << c.name << ": now " << hex(got);
    }
}

// Through plugMain, as a host sees the module: what every parameter query
// answers, and frames of the picture alone ("Num particles" 0: the module's
// own generator cannot be seeded from here, and the content pass shows the
// picture dimmed by "Content Alpha" alone).
class ModuleHashTest : public GLTest
{
protected:
    static constexpr int width = 96;
    static constexpr int height = 64;
};

TEST_F(ModuleHashTest, ParameterAnswersAndPicturesKeepTheirBytes)
{
    LoadedModule module;
    ASSERT_TRUE(module.load(SKEINFLY_MODULE_PATH)) << module.error();

    Hash answers;
    for (const auto& p : module.parameters())
    {
        answers.add(p.name);
        answers.add(&p.type, sizeof p.type);
        answers.add(&p.defaultValue, sizeof p.defaultValue);
        answers.add(&p.minimum, sizeof p.minimum);
        answers.add(&p.maximum, sizeof p.maximum);
        answers.add(&p.visible, sizeof p.visible);
        answers.add(p.group);
        answers.add(&p.usage, sizeof p.usage);
        answers.add(&p.elementCount, sizeof p.elementCount);
        for (const auto& [name, value] : p.elements)
        {
            answers.add(name);
            answers.add(&value, sizeof value);
        }
    }
    EXPECT_EQ(answers.get(), 0xf27d4c4771a944b4ull) << "parameter answers: now " << hex(answers.get());

    HostFramebuffer host;
    ASSERT_TRUE(host.create(width, height));
    InputTexture input;
    input.create(shapes(width, height));

    struct PictureCase
    {
        const char* name;
        std::vector<std::pair<FFUInt32, float>> settings;
        std::uint64_t expected;
    };
    const PictureCase cases[] = {
        {"defaults", {}, 0x85a18db15536b9ceull},
        {"content alpha 0.9", {{31, 0.9f}}, 0x5ba5b0055c7a0bdcull},
        {"content alpha 0", {{31, 0.0f}}, 0x4ee01a26a63d3f65ull},
    };
    for (const auto& c : cases)
    {
        FFInstanceID instance = module.instantiate(width, height);
        ASSERT_NE(instance, nullptr);
        module.setParameter(instance, 5, 0.0f);
        for (const auto& [index, value] : c.settings)
            module.setParameter(instance, index, value);
        Hash hash;
        for (int f = 0; f < 3; ++f)
        {
            ASSERT_EQ(module.processFrame(instance, input.record(), host.framebuffer()), FF_SUCCESS);
            hash.add(readPixels(host.framebuffer(), width, height));
        }
        module.deinstantiate(instance);
        EXPECT_EQ(hash.get(), c.expected) << c.name << ": now " << hex(hash.get());
    }
    module.deinitialise();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host.release();
    input.release();
}

namespace
{
// The four outlines as one path, as "Single Shape" joins a picture's.
std::vector<ShapePath> joined(const std::vector<ShapePath>& paths)
{
    ShapePath one;
    for (const auto& path : paths)
    {
        one.points.insert(one.points.end(), path.points.begin(), path.points.end());
        one.length += path.length;
    }
    one.weight = 1.0f;
    return {one};
}
} // namespace

// The step alone, on four outlines and on the same outlines joined into one
// path, at three motion settings: every vertex and attribute value of every
// step. (Not on a traced picture: its paths come from JUCE's flattening,
// whose last bits follow the compiler, so the sanitizer build's differ.)
TEST(StepHashTest, StepsKeepEveryParticleValue)
{
    struct StepCase
    {
        const char* name;
        bool oneShape;
        MotionValues motion;
        std::uint64_t expected;
    };
    const StepCase cases[] = {
        {"few shapes, defaults", false, {1.0f, 0.05f, 0.05f, 0.33f}, 0x114f51ab1b138ba0ull},
        {"few shapes, fast and loose", false, {5.0f, 0.5f, 0.5f, 3.0f}, 0x4547818263dd0494ull},
        {"few shapes, slow and strict", false, {0.05f, 0.5f, 0.0f, 0.0f}, 0xf34ba2d62ba235c4ull},
        {"one shape, defaults", true, {1.0f, 0.05f, 0.05f, 0.33f}, 0xbed48d3828c65dc0ull},
        {"one shape, fast and loose", true, {5.0f, 0.5f, 0.5f, 3.0f}, 0x82d1ec68bf9a9b19ull},
        {"one shape, slow and strict", true, {0.05f, 0.5f, 0.0f, 0.0f}, 0x9bfaf47690c34f8eull},
    };
    const std::vector<ShapePath> few = scenes::fewShapes();
    const std::vector<ShapePath> one = joined(few);
    for (const auto& c : cases)
    {
        ParticleSwarm swarm;
        scenes::load(swarm, scenes::freshSwarm(ParticleSwarm::particleCount, 7));
        // A particle that flies off is respawned from the swarm's generator.
        swarm.random().setState(20261213);
        Hash hash;
        for (int step = 0; step < 300; ++step)
        {
            swarm.step(ParticleSwarm::particleCount, c.oneShape ? one : few, c.motion);
            hash.add(swarm.particleVertices);
            hash.add(swarm.particleAttributes);
        }
        EXPECT_EQ(hash.get(), c.expected) << c.name << ": now " << hex(hash.get());
    }
}
