// A virtual X server of the program's own (Xvfb), for what needs a display
// on a machine without one: libobs's OpenGL context on X11 (EGL), the real
// OBS program. Started with -displayfd, so that it picks a free display
// number and says which; stopped when the object goes.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <sys/types.h>

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts it with one screen of the size and depth given ("1280x720x24").
    // False with error set when it cannot (Xvfb missing, say).
    bool start(const std::string& screen, std::string& error);
    void stop();

    // ":N" once started.
    const std::string& display() const { return name; }
    // What the screen shows now, BGR; empty when the server is not there.
    cv::Mat screen() const;

    static constexpr const char* program = "/usr/bin/Xvfb";

private:
    pid_t pid = -1;
    std::string name;
};
