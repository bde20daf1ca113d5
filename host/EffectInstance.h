// One plug-in instance as a host drives it: its input textures (one for an
// effect, two for a mixer, none for a source), the host's framebuffer it
// draws into, and the calls a host makes around it:
// instantiate (code 18) with host info (39), the output size (23) and, with
// sound, its sample rate (40), the picture upload, per frame the parameter
// values (8), the time (20), the audio spectrum (37) and the beat (38) and
// code 17, the read-back of what it drew, and release (19). Every GL call
// needs the host's context current; the module must stay open while the
// instance lives.
#pragma once

#include "AudioFrame.h"
#include "HostFramebuffer.h"
#include "HostedModule.h"
#include "InputTexture.h"

#include <opencv2/core.hpp>

#include <array>

#include <string>
#include <utility>
#include <vector>

class EffectInstance
{
public:
    // What a host does around code 17 beyond the calls themselves (the live
    // host's default-state bracket and its check of what the effect left).
    class Bracket
    {
    public:
        virtual ~Bracket() = default;
        // The framebuffer is bound and cleared; code 17 comes next.
        virtual void beforeFrame() = 0;
        // Code 17 has answered and its GPU work is done.
        virtual void afterFrame() = 0;
    };

    enum class Start
    {
        ok,
        graphics, // the host framebuffer is incomplete
        refused,  // code 18 answered failure
    };

    // hostName and hostVersion go to the module with code 39.
    EffectInstance(const HostedModule& module, std::string hostName, std::string hostVersion);
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // Makes an input texture of inputSize for each input the plug-in takes
    // (a power-of-two one when asked, as older hosts make) and the
    // framebuffer of the output size with a depth-stencil buffer, as a
    // host's render target has, then instantiates. error says why it did
    // not start.
    Start start(cv::Size inputSize, cv::Size outputSize, bool powerOfTwo, std::string& error,
                GLenum filter = GL_LINEAR);
    // Code 18, host info and resize to the output. False with error set
    // when the module refuses.
    bool instantiate(std::string& error);
    // For a host that brings its own input texture and framebuffer (a filter
    // in another program's context): instantiates for outputSize and makes
    // no texture or framebuffer. False with error set when the module
    // refuses.
    bool attach(cv::Size outputSize, std::string& error);
    // Code 23: the output has a new size.
    void resize(cv::Size outputSize);
    // Code 19; harmless without an instance.
    void deinstantiate();
    // Release and the GL objects; harmless twice.
    void stop();

    // A BGR or BGRA picture, top row first, into the first input texture
    // (scaled when its size is not the input's); nothing for a source.
    void upload(const cv::Mat& picture);
    // The same into input k (1: a mixer's second).
    void upload(int k, const cv::Mat& picture);
    // RGBA8 texels of the input's size, tightly packed, bottom row first.
    void upload(const unsigned char* rgba);

    FFUInt32 setParameter(FFUInt32 index, float value) const;
    // Code 8 with a text, for a text or file parameter.
    FFUInt32 setText(FFUInt32 index, const std::string& text) const;
    float parameter(FFUInt32 index) const;
    // Code 20: the host's time in seconds.
    FFUInt32 setTime(double seconds) const;
    // Code 40 now and after every instantiation: the rate of the sound the
    // host analyses.
    void setSampleRate(FFUInt32 hertz);
    // The frame's audio as a VJ host hands it: the spectrum element by
    // element into each buffer parameter of usage FFT (code 37; a buffer of
    // another length than the spectrum takes the mean of the bands each
    // element covers), then the beat (code 38).
    void hear(const AudioFrame& audio) const;

    // The framebuffer bound, then code 17 alone with this instance's input:
    // what benchmarks time and allocation counts watch.
    FFUInt32 processFrame() const;
    // Code 17 with a host's own input texture, drawn into its framebuffer,
    // which the host has bound with the viewport at the output's size.
    FFUInt32 processFrame(const FFGLTextureStruct& input, GLuint hostFramebuffer) const;
    // A host's whole frame: the changed values, the time (when the module
    // uses it), the audio (when the host has some), the framebuffer bound
    // and cleared, code 17. milliseconds:
    // code 17 until its GPU work has finished. False with error set when
    // code 17 fails. Leaves no framebuffer bound and no GL error pending.
    bool renderFrame(const std::vector<std::pair<FFUInt32, float>>& changes, double seconds, double& milliseconds,
                     std::string& error, Bracket* bracket = nullptr, const AudioFrame* audio = nullptr);
    // The framebuffer as 8-bit BGR, top row first.
    cv::Mat readOutput() const;

    FFInstanceID id() const { return instance; }
    const HostedModule& module() const { return hosted; }
    const HostFramebuffer& target() const { return framebuffer; }
    // The first input's record; all zero for a source.
    const FFGLTextureStruct& input() const { return inputTextures[0].record(); }
    cv::Size outputSize() const { return output; }
    cv::Size hardwareSize() const;

private:
    const HostedModule& hosted;
    std::string hostName;
    std::string hostVersion;
    FFInstanceID instance = nullptr;
    // As many as the plug-in takes are made: inputCount.
    std::array<InputTexture, 2> inputTextures;
    int inputCount = 0;
    HostFramebuffer framebuffer;
    cv::Size output;
    FFUInt32 sampleRate = 0; // 0: the host has no sound
};
