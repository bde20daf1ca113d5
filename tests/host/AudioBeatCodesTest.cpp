// The codes a VJ host sends an instance for the music, through plugMain of
// the shipped module: the spectrum as a buffer parameter (31, 32, 37), the
// sample rate (40) and the beat (38), broken values included. Whatever
// arrives, the instance keeps drawing frames.
#include "ExpectedParameters.h"
#include "ModuleTest.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

FFUInt32 indexOf(const char* name)
{
    const int index = expected::indexOf(name);
    EXPECT_GE(index, 0) << name;
    return static_cast<FFUInt32>(index);
}

FFUInt32 setElement(const LoadedModule& module, FFInstanceID instance, FFUInt32 parameter, FFUInt32 element,
                    float value)
{
    SetParameterElementValueStruct request{parameter, element, value};
    return module.callPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &request, instance);
}

// The mean brightness of the host's framebuffer.
double meanLevel(GLuint framebuffer, int width, int height)
{
    const auto pixels = GLTest::readPixels(framebuffer, width, height);
    double sum = 0.0;
    for (std::size_t k = 0; k < pixels.size(); k += 4)
        sum += pixels[k] + pixels[k + 1] + pixels[k + 2];
    return sum / static_cast<double>(pixels.size() / 4 * 3);
}
} // namespace

TEST_F(ModuleTest, TheSpectrumIsOneBufferOfSixtyFourFFTValues)
{
    const auto parameters = module().parameters();
    std::vector<FFUInt32> buffers;
    for (const auto& p : parameters)
        if (p.type == FF_TYPE_BUFFER)
            buffers.push_back(p.index);
    ASSERT_EQ(buffers.size(), 1u);
    const FFUInt32 spectrum = buffers.front();
    EXPECT_EQ(parameters[spectrum].name, "Audio spectrum");
    EXPECT_EQ(module().callUInt(FF_GET_PARAMETER_USAGE, spectrum), FF_USAGE_FFT);
    EXPECT_EQ(module().callUInt(FF_GET_NUM_PARAMETER_ELEMENTS, spectrum), 64u);
}

// As a host makes an instance: every parameter's default set through code 8,
// the buffer's included, and each of the buffer's values through code 37.
TEST_F(ModuleGLTest, InstantiationWithEveryDefaultSetAndTheSpectrumFilled)
{
    const FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    for (const auto& p : module().parameters())
        EXPECT_EQ(module().setParameter(instance, p.index, p.defaultValue), FF_SUCCESS) << p.name;

    const FFUInt32 spectrum = indexOf("Audio spectrum");
    struct Case
    {
        const char* what;
        FFUInt32 parameter, element;
        float value;
        FFUInt32 answer;
    };
    const Case cases[] = {
        {"lowest band", spectrum, 0, 0.5f, FF_SUCCESS},
        {"highest band", spectrum, 63, 0.25f, FF_SUCCESS},
        {"past the last band", spectrum, 64, 0.5f, FF_FAIL},
        {"far past it", spectrum, 0xFFFFFFFFu, 0.5f, FF_FAIL},
        {"NaN, kept as silence", spectrum, 3, nan, FF_SUCCESS},
        {"infinity, kept as silence", spectrum, 4, infinity, FF_SUCCESS},
        {"below 0", spectrum, 5, -1e30f, FF_SUCCESS},
        {"huge", spectrum, 6, 1e30f, FF_SUCCESS},
        {"an unknown parameter", static_cast<FFUInt32>(expected::parameters.size()), 0, 0.5f, FF_FAIL},
        {"a second value of a plain parameter", 0, 1, 0.5f, FF_FAIL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setElement(module(), instance, c.parameter, c.element, c.value), c.answer) << c.what;

    EXPECT_EQ(module().callUInt(FF_SET_SAMPLERATE, 48000, instance), FF_SUCCESS);
    EXPECT_EQ(module().callUInt(FF_SET_SAMPLERATE, 0, instance), FF_SUCCESS) << "a rate of 0 is harmless";
    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
}

// A host that sends the music every frame, broken values among it: the
// frames go on, and once the values are sound again the swarm shows them.
TEST_F(ModuleGLTest, BrokenSpectraAndBeatsLeaveTheSwarmDrawing)
{
    const FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    const FFUInt32 spectrum = indexOf("Audio spectrum");
    module().setParameter(instance, indexOf("Audio amount"), 1.0f);
    // The effect brings any steady loudness to a middle level; full gain
    // lifts it to the brightest, so that "loud" below reads as loud.
    module().setParameter(instance, indexOf("Audio gain"), 1.0f);
    module().setParameter(instance, indexOf("Beat pulse"), 1.0f);
    module().setParameter(instance, indexOf("Beat update"), 1.0f);
    module().setParameter(instance, indexOf("Content Alpha"), 0.0f);
    module().setParameter(instance, indexOf("Blend"), 1.0f);

    const float broken[] = {nan, infinity, -infinity, -1.0f, 1e38f, 0.0f};
    for (int f = 0; f < 60; ++f)
    {
        const float value = broken[f % 6];
        SetBeatinfoStruct beat{f % 2 == 0 ? value : 120.0f, f % 3 == 0 ? value : 0.01f * static_cast<float>(f)};
        ASSERT_EQ(module().callPointer(FF_SET_BEATINFO, &beat, instance), FF_SUCCESS) << f;
        for (FFUInt32 band = 0; band < 64; ++band)
            setElement(module(), instance, spectrum, band, broken[(f + band) % 6]);
        ASSERT_EQ(frame(instance), FF_SUCCESS) << f;
    }
    EXPECT_EQ(module().callPointer(FF_SET_BEATINFO, nullptr, instance), FF_FAIL);

    // Silence: at full "Audio amount" the swarm goes dark over the black
    // picture; a loud spectrum lights it again.
    for (FFUInt32 band = 0; band < 64; ++band)
        setElement(module(), instance, spectrum, band, 0.0f);
    module().setParameter(instance, indexOf("Beat pulse"), 0.0f);
    for (int f = 0; f < 30; ++f)
        ASSERT_EQ(frame(instance), FF_SUCCESS);
    const double silent = meanLevel(host.framebuffer(), width, height);
    for (FFUInt32 band = 0; band < 64; ++band)
        setElement(module(), instance, spectrum, band, 1.0f);
    for (int f = 0; f < 5; ++f)
        ASSERT_EQ(frame(instance), FF_SUCCESS);
    const double loud = meanLevel(host.framebuffer(), width, height);
    EXPECT_LT(silent, 0.5);
    EXPECT_GT(loud, silent + 5.0);
    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
}
