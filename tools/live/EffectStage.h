// One effect instance on the live window's context: the input texture, the
// host's framebuffer the effect draws into, and the calls a host makes per
// frame (parameters, time, code 17) inside the FFGL default state. The
// module itself is opened and checked by RenderHost::openModule.
#pragma once

#include "GLStateCheck.h"
#include "HostFramebuffer.h"
#include "LoadedModule.h"

#include <opencv2/core.hpp>

#include <string>
#include <utility>
#include <vector>

class EffectStage
{
public:
    EffectStage() = default;
    ~EffectStage();
    EffectStage(const EffectStage&) = delete;
    EffectStage& operator=(const EffectStage&) = delete;

    // Makes the texture and framebuffer and instantiates the effect (context
    // current). False with error set when the module refuses or the
    // framebuffer is incomplete.
    bool start(const LoadedModule& module, cv::Size inputSize, cv::Size outputSize, std::string& error);
    // Code 19, then a new instance with every value sent again: the R key.
    bool reinstantiate(const std::vector<float>& values, std::string& error);
    void stop();

    void upload(const cv::Mat& picture);
    // Code 8 with a text for a text or file parameter.
    void setText(FFUInt32 index, const std::string& text);
    // Sends the values, the time and code 17. milliseconds: code 17 until
    // its GPU work has finished. False with error set when code 17 fails.
    bool render(const std::vector<std::pair<FFUInt32, float>>& changes, double seconds, double& milliseconds,
                std::string& error);
    // State the last frame left changed (--debug-state).
    const std::vector<std::string>& stateChanges() const { return lastStateChanges; }
    void checkState(bool on) { stateChecked = on; }

    // The effect's output as 8-bit BGR, top row first.
    cv::Mat readOutput() const;
    const HostFramebuffer& target() const { return framebuffer; }
    cv::Size outputSize() const { return output; }

private:
    const LoadedModule* plugin = nullptr;
    FFInstanceID instance = nullptr;
    bool timeSupported = false;
    FFGLTextureStruct inputTexture{};
    HostFramebuffer framebuffer;
    cv::Size output;
    GLStateCheck state;
    bool stateChecked = false;
    std::vector<std::string> lastStateChanges;
};
