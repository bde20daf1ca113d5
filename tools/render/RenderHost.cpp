/*
 * Hosts one FFGL effect on a headless GL context. openModule loads the module and checks its code
 * 0 information, initialise and capabilities before any GL exists; start then makes the context,
 * input texture and host framebuffer and instantiates at the output size; each frame is upload,
 * renderFrame and readFrame. stop releases the instance, GL objects, initialisation and loaded
 * module in reverse order, and runs from the destructor and from every failed check after the
 * load.
 */
#include "RenderHost.h"

#include "ExitCode.h"
#include "FramebufferPicture.h"

#include <epoxy/gl.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>

#ifndef SKEINFLY_VERSION
#define SKEINFLY_VERSION "0"
#endif

namespace
{
unsigned int nextPowerOfTwo(unsigned int value)
{
    // Doubles from 1 until value is reached: 1280 gives 2048, 720 gives 1024, 1024 stays 1024, and
    // 0 gives 1.
    unsigned int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}
} // namespace

RenderHost::~RenderHost()
{
    stop();
}

std::string RenderHost::moduleName() const
{
    const PluginInfoStruct* info = plugin.loaded() ? plugin.info() : nullptr;
    // fieldText reads the fixed 16-byte name field of code 0's answer; the answer is "?" when no
    // module is loaded or code 0 answered null.
    return info != nullptr ? LoadedModule::fieldText(info->PluginName, 16) : std::string("?");
}

std::string RenderHost::moduleIdentifier() const
{
    const PluginInfoStruct* info = plugin.loaded() ? plugin.info() : nullptr;
    return info != nullptr ? LoadedModule::fieldText(info->PluginUniqueID, 4) : std::string();
}

bool RenderHost::openModule(const std::string& path, std::string& error)
{
    if (!plugin.load(path))
    {
        error = plugin.error();
        return false;
    }
    const PluginInfoStruct* info = plugin.info();
    if (info == nullptr)
    {
        error = path + " gives no plug-in information (code 0 answered null)";
        stop();
        return false;
    }
    // Only major version 2 with minor 1 or more passes: 2.0 and 1.x are refused, and so is any
    // major 3.
    if (info->APIMajorVersion != 2 || info->APIMinorVersion < 1)
    {
        error = path + " is an FFGL " + std::to_string(info->APIMajorVersion) + "." +
                std::to_string(info->APIMinorVersion) + " module; this host drives FFGL 2.1 modules";
        stop();
        return false;
    }
    if (info->PluginType != FF_EFFECT)
    {
        error = path + " is an FFGL " + LoadedModule::pluginTypeName(info->PluginType) +
                "; this host drives effects (one input)";
        stop();
        return false;
    }
    if (plugin.initialise() == FF_FAIL)
    {
        error = path + " refused to initialise (code 34 answered failure)";
        stop();
        return false;
    }
    // Set only after initialise succeeds, so stop calls deinitialise just for a module that
    // accepted it.
    initialised = true;
    const FFUInt32 minimumInputs = plugin.capability(FF_CAP_MINIMUM_INPUT_FRAMES);
    // FF_FAIL means the module gave no answer, which is taken as one input; only an explicit count
    // above 1 is refused.
    if (minimumInputs != FF_FAIL && minimumInputs > 1)
    {
        error = path + " needs " + std::to_string(minimumInputs) + " inputs; this host gives one";
        stop();
        return false;
    }
    // Without this capability renderFrame skips setTime.
    timeSupported = plugin.capability(FF_CAP_SET_TIME) == FF_SUPPORTED;
    parameterTable = plugin.parameters();
    return true;
}

int RenderHost::start(cv::Size inputSize, cv::Size outputSize, bool powerOfTwo, std::string& error)
{
    if (!context.create(3, 3))
    {
        error = "no headless OpenGL context: " + context.error();
        return ExitCode::graphics;
    }
    output = outputSize;

    const auto width = static_cast<FFUInt32>(inputSize.width);
    const auto height = static_cast<FFUInt32>(inputSize.height);
    inputTexture.Width = width;
    inputTexture.Height = height;
    inputTexture.HardwareWidth = powerOfTwo ? nextPowerOfTwo(width) : width;
    inputTexture.HardwareHeight = powerOfTwo ? nextPowerOfTwo(height) : height;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Zero padding, so that a module that reads past the picture sees black.
    const std::vector<unsigned char> zeros(
        static_cast<std::size_t>(inputTexture.HardwareWidth) * inputTexture.HardwareHeight * 4, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Allocates the full hardware size once; upload later writes only the picture's area, so with
    // powerOfTwo the rest stays zero.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(inputTexture.HardwareWidth),
                 static_cast<GLsizei>(inputTexture.HardwareHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    inputTexture.Handle = texture;

    // The host's framebuffer: colour and depth-stencil of the output size,
    // as a host's render target has. The instance is made with no
    // framebuffer bound; frames bind it.
    const bool complete = target.create(output.width, output.height, true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(target.status()));
        error = std::string("the host framebuffer is incomplete (status ") + code + ")";
        return ExitCode::graphics;
    }

    instance = plugin.instantiate(static_cast<FFUInt32>(output.width), static_cast<FFUInt32>(output.height));
    if (instance == nullptr)
    {
        error = moduleName() + " refused to instantiate (code 18 answered failure)";
        return ExitCode::module;
    }
    plugin.setHostInfo(instance, "skeinfly-render", SKEINFLY_VERSION);
    // The host attaches the instance to its output, whose size it confirms.
    plugin.resize(instance, static_cast<FFUInt32>(output.width), static_cast<FFUInt32>(output.height));
    return ExitCode::ok;
}

void RenderHost::upload(const cv::Mat& picture)
{
    cv::Mat rgba;
    cv::cvtColor(picture, rgba, picture.channels() == 4 ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGBA);
    // GL's rows run bottom up.
    cv::flip(rgba, rgba, 0);
    // glTexSubImage2D reads one tightly packed block, so a picture that is a view into a larger
    // Mat is copied first.
    if (!rgba.isContinuous())
        rgba = rgba.clone();
    glBindTexture(GL_TEXTURE_2D, inputTexture.Handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Writes at the origin, the lower-left after the flip, so the picture sits where Width and
    // Height describe it inside the hardware texture.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgba.cols, rgba.rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data);
    // Restores GL's default unpack alignment of 4 for whatever is uploaded next.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool RenderHost::renderFrame(const std::vector<std::pair<FFUInt32, float>>& changes, double seconds,
                             double& milliseconds, std::string& error)
{
    // Parameter values go before the time and the frame call, so a change takes effect on this
    // same frame.
    for (const auto& [index, value] : changes)
        plugin.setParameter(instance, index, value);
    if (timeSupported)
        plugin.setTime(instance, seconds);

    target.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Only the module's own work counts, so the host's work is finished first.
    glFinish();

    const auto begin = std::chrono::steady_clock::now();
    const FFUInt32 answer = plugin.processFrame(instance, inputTexture, target.framebuffer());
    // This second glFinish makes milliseconds include the module's GPU work, not only the time its
    // call takes to return.
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    milliseconds = std::chrono::duration<double, std::milli>(end - begin).count();

    // A module should leave the GL state as it found it; the host does not
    // depend on that.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glGetError returns and clears one flag per call, so the loop empties every error the module
    // left.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (answer == FF_FAIL)
    {
        error = moduleName() + " failed to process a frame (code 17 answered failure)";
        return false;
    }
    return true;
}

cv::Mat RenderHost::readFrame() const
{
    return readFramebufferPicture(target, output.width, output.height);
}

void RenderHost::stop()
{
    // The instance and GL objects belong to the context, so it is made current before any is
    // freed; resetting instance and the handle lets a second stop skip all of this.
    if (context.valid())
    {
        context.makeCurrent();
        if (instance != nullptr)
            plugin.deinstantiate(instance);
        instance = nullptr;
        target.release();
        if (inputTexture.Handle != 0)
        {
            GLuint texture = inputTexture.Handle;
            glDeleteTextures(1, &texture);
        }
        inputTexture.Handle = 0;
        context.destroy();
    }
    // Deinitialise and unload follow the GL release, the reverse of openModule then start.
    if (plugin.loaded())
    {
        if (initialised)
            plugin.deinitialise();
        initialised = false;
        plugin.unload();
    }
}
