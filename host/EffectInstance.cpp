/*
 * Drives one plug-in instance for a host. start builds the input textures and the framebuffer,
 * then instantiate asks the module for an instance and passes it host info, the output size and
 * any sample rate. Each renderFrame pushes parameter changes, time and audio, binds and clears the
 * framebuffer, and times code 17 between two glFinish calls. readOutput then copies the drawn
 * picture back. stop and the destructor release the instance before the textures and framebuffer.
 */
#include "EffectInstance.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
// Element e of count, from spectrum bands spread evenly over the elements.
float elementValue(const std::vector<float>& bands, FFUInt32 e, FFUInt32 count)
{
    const std::size_t size = bands.size();
    // Integer division spreads the bands over the elements: with 8 bands and 3 elements, element 0
    // takes bands 0 and 1, element 1 bands 2 to 4, and element 2 bands 5 to 7.
    const std::size_t first = static_cast<std::size_t>(e) * size / count;
    // The max keeps at least one band per element, so the division below never divides by zero.
    // With 2 bands and 4 elements, elements 0 and 1 read band 0, and elements 2 and 3 read band 1.
    // bands must not be empty; hear checks that before calling.
    const std::size_t last = std::max(first + 1, static_cast<std::size_t>(e + 1) * size / count);
    float sum = 0.0f;
    for (std::size_t b = first; b < last; ++b)
        sum += bands[b];
    return sum / static_cast<float>(last - first);
}

// A buffer whose elements a host fills with its audio spectrum.
bool takesSpectrum(const LoadedModule::Parameter& p)
{
    // A buffer with no elements is skipped, so hear sends it nothing.
    return p.type == FF_TYPE_BUFFER && p.usage == FF_USAGE_FFT && p.elementCount > 0;
}
} // namespace

EffectInstance::EffectInstance(const HostedModule& module, std::string name, std::string version)
    : hosted(module), hostName(std::move(name)), hostVersion(std::move(version))
{
}

EffectInstance::~EffectInstance()
{
    stop();
}

EffectInstance::Start EffectInstance::start(cv::Size inputSize, cv::Size outputSize, bool powerOfTwo,
                                            std::string& error, GLenum filter)
{
    // A second start first releases the old instance, textures and framebuffer before new ones are
    // made.
    stop();
    output = outputSize;
    // The hardware size is the texture's storage; the picture size stays inputSize and is passed
    // alongside it.
    const int hardwareWidth = powerOfTwo ? InputTexture::nextPowerOfTwo(inputSize.width) : inputSize.width;
    const int hardwareHeight = powerOfTwo ? InputTexture::nextPowerOfTwo(inputSize.height) : inputSize.height;
    // Only the first inputCount textures are made. A source takes none, and the other records stay
    // empty.
    inputCount = hosted.inputs();
    for (int k = 0; k < inputCount; ++k)
        inputTextures[static_cast<std::size_t>(k)].create(inputSize.width, inputSize.height, hardwareWidth,
                                                          hardwareHeight, nullptr, filter);

    // The instance is made with no framebuffer bound; frames bind it.
    const bool complete = framebuffer.create(output.width, output.height, true);
    // The framebuffer is unbound before the completeness check, so even a failed start leaves none
    // bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        char code[16];
        // The GL status goes into the message as at least four hex digits.
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(framebuffer.status()));
        error = std::string("the host framebuffer is incomplete (status ") + code + ")";
        // No instance is asked for when the framebuffer is unusable.
        return Start::graphics;
    }
    return instantiate(error) ? Start::ok : Start::refused;
}

bool EffectInstance::instantiate(std::string& error)
{
    // Any earlier instance is released first, so calling this again rebuilds the instance.
    deinstantiate();
    const LoadedModule& module = hosted.module();
    const auto width = static_cast<FFUInt32>(output.width);
    const auto height = static_cast<FFUInt32>(output.height);
    instance = module.instantiate(width, height);
    // A null instance is the module's refusal.
    if (instance == nullptr)
    {
        error = hosted.name() + " refused to instantiate (code 18 answered failure)";
        return false;
    }
    // The calls go in this order: host info, the output size, then any remembered sample rate.
    module.setHostInfo(instance, hostName.c_str(), hostVersion.c_str());
    // The host attaches the instance to its output, whose size it confirms.
    module.resize(instance, width, height);
    // A rate given before this instance existed is replayed here. A rate of 0 means no sound, so
    // nothing is sent.
    if (sampleRate > 0)
        module.setSampleRate(instance, sampleRate);
    return true;
}

bool EffectInstance::attach(cv::Size outputSize, std::string& error)
{
    // No textures or framebuffer are made here; the host's own texture goes through the
    // two-argument processFrame.
    output = outputSize;
    return instantiate(error);
}

void EffectInstance::resize(cv::Size outputSize)
{
    output = outputSize;
    // Without an instance only the size is kept, and the next instantiate passes it on.
    if (instance != nullptr)
        hosted.module().resize(instance, static_cast<FFUInt32>(output.width), static_cast<FFUInt32>(output.height));
}

void EffectInstance::deinstantiate()
{
    if (instance != nullptr)
        hosted.module().deinstantiate(instance);
    // The handle is nulled, so a second call and later per-instance checks see no instance.
    instance = nullptr;
}

void EffectInstance::stop()
{
    deinstantiate();
    // The instance goes before the GL objects it draws with.
    framebuffer.release();
    for (auto& texture : inputTextures)
        texture.release();
    // Once inputCount is zero, every upload does nothing.
    inputCount = 0;
}

cv::Size EffectInstance::hardwareSize() const
{
    // Comes from the first input's record, which is all zero for a source.
    return {static_cast<int>(input().HardwareWidth), static_cast<int>(input().HardwareHeight)};
}

void EffectInstance::upload(const cv::Mat& picture)
{
    upload(0, picture);
}

void EffectInstance::upload(int k, const cv::Mat& picture)
{
    // An input the plug-in does not take is ignored.
    if (k < 0 || k >= inputCount)
        return;
    InputTexture& texture = inputTextures[static_cast<std::size_t>(k)];
    const cv::Size size(static_cast<int>(texture.record().Width), static_cast<int>(texture.record().Height));
    cv::Mat rgba;
    // Four channels are read as BGRA, others as BGR. Either way the result has four channels in
    // GL's order.
    cv::cvtColor(picture, rgba, picture.channels() == 4 ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGBA);
    // The target is the record's Width and Height, the picture size, not the hardware storage
    // size.
    if (rgba.size() != size)
        cv::resize(rgba, rgba, size);
    // GL's rows run bottom up.
    cv::flip(rgba, rgba, 0);
    // update takes a single pointer, so the rows must be contiguous.
    if (!rgba.isContinuous())
        rgba = rgba.clone();
    texture.update(rgba.data);
}

void EffectInstance::upload(const unsigned char* rgba)
{
    // Goes to input 0 only; nothing happens for a source.
    if (inputCount > 0)
        inputTextures[0].update(rgba);
}

FFUInt32 EffectInstance::setParameter(FFUInt32 index, float value) const
{
    return hosted.module().setParameter(instance, index, value);
}

FFUInt32 EffectInstance::setText(FFUInt32 index, const std::string& text) const
{
    SetParameterStruct request{};
    request.ParameterNumber = index;
    // The module copies the text during the call.
    request.NewParameterValue.PointerValue = const_cast<char*>(text.c_str());
    // The text goes through the pointer call because setParameter carries only a float.
    return hosted.module().callPointer(FF_SET_PARAMETER, &request, instance);
}

float EffectInstance::parameter(FFUInt32 index) const
{
    return hosted.module().getParameter(instance, index);
}

FFUInt32 EffectInstance::setTime(double seconds) const
{
    return hosted.module().setTime(instance, seconds);
}

void EffectInstance::setSampleRate(FFUInt32 hertz)
{
    sampleRate = hertz;
    // The rate is stored even without an instance, so instantiate can send it later.
    if (instance != nullptr)
        hosted.module().setSampleRate(instance, hertz);
}

void EffectInstance::hear(const AudioFrame& audio) const
{
    // Nothing is sent before instantiation.
    if (instance == nullptr)
        return;
    const LoadedModule& module = hosted.module();
    // An empty spectrum is skipped. A buffer of the spectrum's own length takes the bands one for
    // one; others take elementValue's means.
    if (!audio.spectrum.empty())
        for (const auto& p : hosted.parameters())
            if (takesSpectrum(p))
                for (FFUInt32 e = 0; e < p.elementCount; ++e)
                    module.setElement(instance, p.index, e,
                                      p.elementCount == audio.spectrum.size()
                                          ? audio.spectrum[e]
                                          : elementValue(audio.spectrum, e, p.elementCount));
    // The beat goes only on frames flagged as beats.
    if (audio.beat)
        module.setBeat(instance, audio.bpm, audio.barPhase);
}

FFUInt32 EffectInstance::processFrame() const
{
    // The host's framebuffer bound with the viewport at its size: the state
    // a host sets before each frame.
    framebuffer.bind();
    // On the stack: a frame allocates nothing on the host's side either.
    std::array<FFGLTextureStruct, 2> records{};
    // Two slots hold the most inputs an instance takes; unused slots stay zero and null.
    std::array<FFGLTextureStruct*, 2> inputs{};
    for (std::size_t k = 0; k < static_cast<std::size_t>(inputCount); ++k)
    {
        // The module is given pointers to these per-frame copies, not to the textures' own
        // records.
        records[k] = inputTextures[k].record();
        inputs[k] = &records[k];
    }
    // A source gets a null input list rather than pointers to empty records.
    ProcessOpenGLStruct frame{static_cast<FFUInt32>(inputCount), inputCount > 0 ? inputs.data() : nullptr,
                              framebuffer.framebuffer()};
    return hosted.module().callPointer(FF_PROCESS_OPENGL, &frame, instance);
}

FFUInt32 EffectInstance::processFrame(const FFGLTextureStruct& input, GLuint hostFramebuffer) const
{
    // Nothing is bound here; the host has already bound its framebuffer.
    return hosted.module().processFrame(instance, input, hostFramebuffer);
}

bool EffectInstance::renderFrame(const std::vector<std::pair<FFUInt32, float>>& changes, double seconds,
                                 double& milliseconds, std::string& error, Bracket* bracket, const AudioFrame* audio)
{
    // Zeroed first, so every failure reports 0.
    milliseconds = 0.0;
    if (instance == nullptr)
    {
        error = "no effect instance";
        return false;
    }
    const LoadedModule& module = hosted.module();
    // Changes are applied in order, so a repeated index ends with its last value.
    for (const auto& [index, value] : changes)
        module.setParameter(instance, index, value);
    // Only modules that use time get code 20.
    if (hosted.usesTime())
        setTime(seconds);
    if (audio != nullptr)
        hear(*audio);

    framebuffer.bind();
    // Clears to transparent black, plus depth and stencil, so nothing from the last frame shows
    // through.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (bracket != nullptr)
        bracket->beforeFrame();
    // Only the module's own work counts, so the host's work is finished first.
    glFinish();
    const auto begin = std::chrono::steady_clock::now();
    const FFUInt32 answer = processFrame();
    // The second wait makes milliseconds cover the GPU work code 17 queued, not just the call.
    glFinish();
    milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (bracket != nullptr)
        bracket->afterFrame();

    // A module should leave the GL state as it found it; the host does not
    // depend on that.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Errors left by the module or the bracket are drained, so none stays pending for the host's
    // next checks.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // afterFrame and the unbinding run even when code 17 fails; only then is the failure reported.
    if (answer == FF_FAIL)
    {
        error = "the effect failed a frame (code 17 answered failure)";
        return false;
    }
    return true;
}

cv::Mat EffectInstance::readOutput() const
{
    // The buffer takes the output size at four bytes a pixel, matching GL_RGBA and
    // GL_UNSIGNED_BYTE below.
    cv::Mat rgba(output.height, output.width, CV_8UC4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.framebuffer());
    // Rows of the picture are packed; GL's default would pad them to 4 bytes.
    GLint alignment = 4;
    // The host's pack alignment is saved and put back after the read.
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, output.width, output.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    // GL's rows come bottom up; the flip puts the top row first.
    cv::flip(bgr, bgr, 0);
    return bgr;
}
