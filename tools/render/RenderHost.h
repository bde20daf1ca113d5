// The host side of a render: loads and checks a module, makes the headless
// GL context, the input texture and the host's framebuffer, and drives one
// effect instance through plugMain in a host's calling order: info,
// initialise and parameter queries; instantiate; host info and resize to the
// output; per frame parameters, time and process; release; deinitialise.
#pragma once

#include "HeadlessGLContext.h"
#include "HostFramebuffer.h"
#include "LoadedModule.h"

#include <opencv2/core.hpp>

#include <string>
#include <utility>
#include <vector>

class RenderHost
{
public:
    RenderHost() = default;
    ~RenderHost();
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    // Loads the module and checks that it is an FFGL 2.1 effect (codes 0, 13,
    // 34, 10 and the parameter queries). False with error set otherwise.
    bool openModule(const std::string& path, std::string& error);
    const LoadedModule& module() const { return plugin; }
    const std::vector<LoadedModule::Parameter>& parameters() const { return parameterTable; }
    std::string moduleName() const;
    // The four-character identifier of code 0, "" before a module is open.
    std::string moduleIdentifier() const;

    // Makes the GL context and objects and instantiates the effect at the
    // output size. Answers an ExitCode: ok, graphics, or module when the
    // module refuses to instantiate (error set).
    int start(cv::Size inputSize, cv::Size outputSize, bool powerOfTwo, std::string& error);
    std::string contextDescription() const { return context.description(); }
    cv::Size hardwareSize() const
    {
        return {static_cast<int>(inputTexture.HardwareWidth), static_cast<int>(inputTexture.HardwareHeight)};
    }

    // Puts a BGR or BGRA picture (top row first) into the input texture.
    void upload(const cv::Mat& picture);
    // Sends the parameter values and the time, then code 17 into the host's
    // framebuffer. milliseconds: code 17 until its GPU work has finished.
    bool renderFrame(const std::vector<std::pair<FFUInt32, float>>& changes, double seconds, double& milliseconds,
                     std::string& error);
    // The host framebuffer as 8-bit BGR, top row first.
    cv::Mat readFrame() const;

    // Code 19 with the context current, GL clean-up, code 2, unload. Safe to
    // call more than once.
    void stop();

private:
    LoadedModule plugin;
    HeadlessGLContext context;
    std::vector<LoadedModule::Parameter> parameterTable;
    bool timeSupported = false;
    bool initialised = false;
    FFInstanceID instance = nullptr;
    FFGLTextureStruct inputTexture{};
    HostFramebuffer target;
    cv::Size output;
};
