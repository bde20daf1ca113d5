// libobs started the way a program without OBS's window uses it: a virtual
// X display (XvfbServer), obs_startup, obs_reset_video with the OpenGL
// module, and the plug-in opened by name (obs_open_module and
// obs_init_module; obs_load_all_modules would also load OBS's own plug-ins,
// and aborts a program with no UI). Every line OBS logs is kept, with its
// level, so that a test fails on an error OBS reports; and after
// obs_shutdown libobs's allocation count must be back at zero.
#pragma once

#include "XvfbServer.h"

#include <mutex>
#include <string>
#include <vector>

struct _XDisplay;

class ObsSession
{
public:
    struct Line
    {
        int level;
        std::string text;
    };

    ObsSession() = default;
    ~ObsSession();
    ObsSession(const ObsSession&) = delete;
    ObsSession& operator=(const ObsSession&) = delete;

    // width x height base and output size, fps frames per second; plugin
    // and dataFolder: the plug-in's file and its data folder. False with
    // error set when libobs cannot start (no Xvfb, no OpenGL).
    bool start(int width, int height, int fps, const std::string& plugin, const std::string& dataFolder,
               std::string& error);
    // obs_shutdown, then the display and the server. The allocations libobs
    // still held afterwards (0 when all is well).
    long stop();
    bool running() const { return started; }

    // The lines OBS logged so far at level or worse (LOG_ERROR, LOG_WARNING...).
    std::vector<Line> lines(int level) const;
    // How many lines so far, for a test to look at what came after.
    std::size_t lineCount() const;
    std::vector<Line> linesSince(std::size_t first, int level) const;

    // Waits until OBS's frame time moves on (a new frame), however long a
    // loaded machine takes: a video thread that stopped is the test
    // runner's timeout to catch, not a guess at how slow is too slow.
    static void waitForNextFrame();

private:
    static void receive(int level, const char* format, va_list arguments, void* self);

    XvfbServer xvfb;
    _XDisplay* display = nullptr;
    bool started = false;
    mutable std::mutex guard;
    std::vector<Line> logged;
};
