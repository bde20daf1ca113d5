/*
 * Drives one FFGL instance on the current GL context. start builds an RGBA input texture at the
 * input size and the host framebuffer at the output size, then instantiates. Each frame, upload
 * fills the texture from an OpenCV picture, render sends parameter changes and the time and calls
 * code 17 into the framebuffer, and readOutput reads it back. stop, also run by the destructor,
 * deinstantiates and frees the GL objects. reinstantiate swaps the instance and keeps the texture
 * and framebuffer. Every call expects the context that start ran on to be current.
 */
#include "EffectStage.h"

#include "FramebufferPicture.h"
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>

#ifndef SKEINFLY_VERSION
// Version sent through setHostInfo when the build defines none.
#define SKEINFLY_VERSION "0"
#endif

EffectStage::~EffectStage()
{
    stop();
}

bool EffectStage::start(const LoadedModule& module, cv::Size inputSize, cv::Size outputSize, std::string& error)
{
    plugin = &module;
    output = outputSize;
    // render sends the time only when the module reports support for it.
    timeSupported = module.capability(FF_CAP_SET_TIME) == FF_SUPPORTED;
    // Hardware sizes equal the sizes because the texture is allocated at exactly this size, with
    // no padding.
    inputTexture.Width = inputTexture.HardwareWidth = static_cast<FFUInt32>(inputSize.width);
    inputTexture.Height = inputTexture.HardwareHeight = static_cast<FFUInt32>(inputSize.height);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A null pointer allocates storage without data; upload fills it later.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, inputSize.width, inputSize.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    inputTexture.Handle = texture;

    const bool complete = framebuffer.create(output.width, output.height, true);
    // The unbind comes before the check so the default framebuffer is bound after a failure as
    // well.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(framebuffer.status()));
        error = std::string("the host framebuffer is incomplete (status ") + code + ")";
        return false;
    }
    // The instance is sized to the output, not the input.
    instance = module.instantiate(static_cast<FFUInt32>(output.width), static_cast<FFUInt32>(output.height));
    if (instance == nullptr)
    {
        error = "the module refused to instantiate (code 18 answered failure)";
        return false;
    }
    module.setHostInfo(instance, "skeinfly-live", SKEINFLY_VERSION);
    module.resize(instance, static_cast<FFUInt32>(output.width), static_cast<FFUInt32>(output.height));
    return true;
}

bool EffectStage::reinstantiate(const std::vector<float>& values, std::string& error)
{
    if (plugin == nullptr)
        return false;
    // The old instance goes first, so at most one instance of the module exists at a time.
    if (instance != nullptr)
        plugin->deinstantiate(instance);
    instance = plugin->instantiate(static_cast<FFUInt32>(output.width), static_cast<FFUInt32>(output.height));
    if (instance == nullptr)
    {
        error = "the module refused to instantiate again (code 18 answered failure)";
        return false;
    }
    plugin->setHostInfo(instance, "skeinfly-live", SKEINFLY_VERSION);
    plugin->resize(instance, static_cast<FFUInt32>(output.width), static_cast<FFUInt32>(output.height));
    // values[i] goes to parameter i, so values must be in the table's order.
    for (std::size_t i = 0; i < values.size(); ++i)
        plugin->setParameter(instance, static_cast<FFUInt32>(i), values[i]);
    return true;
}

void EffectStage::stop()
{
    if (plugin != nullptr && instance != nullptr)
        plugin->deinstantiate(instance);
    instance = nullptr;
    framebuffer.release();
    // stop also frees what a start that failed partway made.
    if (inputTexture.Handle != 0)
    {
        GLuint texture = inputTexture.Handle;
        glDeleteTextures(1, &texture);
    }
    inputTexture.Handle = 0;
    // A null plugin makes reinstantiate refuse until start runs again.
    plugin = nullptr;
}

void EffectStage::setText(FFUInt32 index, const std::string& text)
{
    if (instance == nullptr)
        return;
    SetParameterStruct request{};
    request.ParameterNumber = index;
    // The module copies the text during the call.
    request.NewParameterValue.PointerValue = const_cast<char*>(text.c_str());
    plugin->callPointer(FF_SET_PARAMETER, &request, instance);
}

void EffectStage::upload(const cv::Mat& picture)
{
    cv::Mat rgba;
    // A 4-channel picture is taken as BGRA and any other as BGR; the flip puts the bottom row
    // first, as GL textures store them.
    cv::cvtColor(picture, rgba, picture.channels() == 4 ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGBA);
    cv::flip(rgba, rgba, 0);
    // A picture of another size is stretched to the texture; the aspect ratio is not kept.
    if (static_cast<FFUInt32>(rgba.cols) != inputTexture.Width ||
        static_cast<FFUInt32>(rgba.rows) != inputTexture.Height)
        cv::resize(rgba, rgba, cv::Size(static_cast<int>(inputTexture.Width), static_cast<int>(inputTexture.Height)));
    // glTexSubImage2D reads one contiguous block, so an ROI view is copied first.
    if (!rgba.isContinuous())
        rgba = rgba.clone();
    glBindTexture(GL_TEXTURE_2D, inputTexture.Handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgba.cols, rgba.rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data);
    // Alignment goes back to GL's default of 4 for other code.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool EffectStage::render(const std::vector<std::pair<FFUInt32, float>>& changes, double seconds, double& milliseconds,
                         std::string& error)
{
    if (instance == nullptr)
    {
        error = "no effect instance";
        return false;
    }
    // Changes go in before the time and code 17 so this frame sees them.
    for (const auto& [index, value] : changes)
        plugin->setParameter(instance, index, value);
    if (timeSupported)
        plugin->setTime(instance, seconds);
    GLStateCheck::setDefaults();
    framebuffer.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Colour, depth and stencil are cleared to transparent black so nothing of the previous frame
    // shows.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (stateChecked)
        state.record();
    // Draining earlier GL work first makes the timing cover code 17 alone.
    glFinish();
    const auto begin = std::chrono::steady_clock::now();
    const FFUInt32 answer = plugin->processFrame(instance, inputTexture, framebuffer.framebuffer());
    glFinish();
    milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (stateChecked)
        lastStateChanges = state.changes();
    // The host does not depend on the effect's manners: its own drawing
    // starts from the defaults again.
    GLStateCheck::setDefaults();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Pending GL errors are drained so the host's later checks do not pick up the effect's.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // Only FF_FAIL counts as failure; any other answer is success.
    if (answer == FF_FAIL)
    {
        error = "the effect failed a frame (code 17 answered failure)";
        return false;
    }
    return true;
}

cv::Mat EffectStage::readOutput() const
{
    return readFramebufferPicture(framebuffer, output.width, output.height);
}
