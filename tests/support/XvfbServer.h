// A virtual X server of the program's own (Xvfb), for what needs a display
// on a machine without one: skeinfly-live's window, libobs's OpenGL context
// on X11 (EGL), the real OBS program. Started with -displayfd, so that it
// picks a free display number and says which; stopped when the object goes,
// and by the system when this program ends in any other way (a crash, a
// test runner's kill after its timeout), so that no server outlives the
// tests that started it.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <sys/types.h>
#include <vector>

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts it with one screen of each size and depth given ("1280x720x24"),
    // numbered in that order. False with error set when it cannot (Xvfb
    // missing, say).
    bool start(const std::vector<std::string>& screens, std::string& error);
    bool start(const std::string& screen, std::string& error) { return start(std::vector<std::string>{screen}, error); }
    void stop();

    // ":N" once started: its first screen.
    const std::string& display() const { return name; }
    // ":N.S", screen S of it.
    std::string display(int screen) const;
    // What the first screen shows now, BGR; empty when the server is not
    // there.
    cv::Mat screen() const;

    static constexpr const char* program = "/usr/bin/Xvfb";
    static bool installed();

private:
    pid_t pid = -1;
    std::string name;
};
