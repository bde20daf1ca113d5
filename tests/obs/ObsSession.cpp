/*
 * Runs libobs inside a test process on a private Xvfb display and records every line libobs logs.
 * start brings things up in a fixed order: Xvfb, an X connection handed to libobs as its display,
 * the log handler, obs_startup, video, audio, then the one plug-in module. stop takes them down in
 * reverse and reports libobs's leftover allocation count. receive is the log callback and can run
 * on any thread libobs logs from, so logged is shared under guard with lineCount and linesSince.
 */
#include "ObsSession.h"

#include <obs-module.h>
#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>
#include <util/bmem.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

ObsSession::~ObsSession()
{
    // stop also takes down a session that started only in part.
    stop();
}

void ObsSession::receive(int level, const char* format, va_list arguments, void* self)
{
    char text[4096];
    std::vsnprintf(text, sizeof text, format, arguments);
    // self is the this pointer registered with base_set_log_handler in start.
    auto* session = static_cast<ObsSession*>(self);
    {
        const std::lock_guard<std::mutex> lock(session->guard);
        session->logged.push_back({level, text});
    }
    // What needs a look shows at once, and whatever the plug-in says.
    if (level <= LOG_WARNING || std::strstr(text, "[skeinfly-obs]") != nullptr)
        std::fprintf(stderr, "OBS %s: %s\n",
                     level == LOG_ERROR     ? "error"
                     : level == LOG_WARNING ? "warning"
                                            : "info",
                     text);
}

bool ObsSession::start(int width, int height, int fps, const std::string& plugin, const std::string& dataFolder,
                       std::string& error)
{
    if (!xvfb.start("1280x720x24", error))
        return false;
    // DISPLAY is set as well, so code that opens the default display finds the virtual server.
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    display = XOpenDisplay(xvfb.display().c_str());
    if (display == nullptr)
    {
        error = "cannot open the display " + xvfb.display();
        return false;
    }
    // The handler is installed before obs_startup, so startup's own lines are captured too.
    base_set_log_handler(receive, this);
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!obs_startup("en-US", nullptr, nullptr))
    {
        error = "obs_startup failed";
        return false;
    }
    // Set as soon as obs_startup succeeds, so stop runs obs_shutdown even when a later step below
    // fails.
    started = true;

    obs_video_info video = {};
    video.graphics_module = "libobs-opengl";
    video.fps_num = static_cast<uint32_t>(fps);
    video.fps_den = 1;
    video.base_width = video.output_width = static_cast<uint32_t>(width);
    video.base_height = video.output_height = static_cast<uint32_t>(height);
    video.output_format = VIDEO_FORMAT_RGBA;
    video.gpu_conversion = true;
    video.colorspace = VIDEO_CS_SRGB;
    video.range = VIDEO_RANGE_FULL;
    video.scale_type = OBS_SCALE_BILINEAR;
    const int reset = obs_reset_video(&video);
    if (reset != OBS_VIDEO_SUCCESS)
    {
        error = "obs_reset_video with libobs-opengl answered " + std::to_string(reset);
        return false;
    }
    // With no audio thread obs_wait_for_destroy_queue does not wait, and
    // removed sources would still be alive when a test looks.
    obs_audio_info audio = {};
    audio.samples_per_sec = 48000;
    audio.speakers = SPEAKERS_STEREO;
    if (!obs_reset_audio(&audio))
    {
        error = "obs_reset_audio failed";
        return false;
    }
    obs_module_t* module = nullptr;
    const int opened = obs_open_module(&module, plugin.c_str(), dataFolder.c_str());
    if (opened != MODULE_SUCCESS)
    {
        error = "obs_open_module(" + plugin + ") answered " + std::to_string(opened);
        return false;
    }
    if (!obs_init_module(module))
    {
        error = "obs_init_module(" + plugin + ") failed";
        return false;
    }
    return true;
}

long ObsSession::stop()
{
    if (started)
        obs_shutdown();
    started = false;
    // The handler is cleared so later log calls no longer reach this object.
    base_set_log_handler(nullptr, nullptr);
    if (display != nullptr)
        XCloseDisplay(display);
    display = nullptr;
    xvfb.stop();
    // Called after shutdown, so any bmem allocation libobs still holds shows as a nonzero count.
    return bnum_allocs();
}

std::vector<ObsSession::Line> ObsSession::lines(int level) const
{
    return linesSince(0, level);
}

std::size_t ObsSession::lineCount() const
{
    const std::lock_guard<std::mutex> lock(guard);
    return logged.size();
}

std::vector<ObsSession::Line> ObsSession::linesSince(std::size_t first, int level) const
{
    const std::lock_guard<std::mutex> lock(guard);
    std::vector<Line> result;
    // Lower libobs levels are more severe, so LOG_WARNING keeps errors and warnings and drops info
    // lines. Matching entries are copied out while the lock is held.
    for (std::size_t k = first; k < logged.size(); ++k)
        if (logged[k].level <= level)
            result.push_back(logged[k]);
    return result;
}

void ObsSession::waitForNextFrame()
{
    const uint64_t now = obs_get_video_frame_time();
    // Polls every millisecond, with no limit, until the video thread's frame time changes.
    while (obs_get_video_frame_time() == now)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
