/*
 * Starts and stops an Xvfb child process and captures its screen. start forks and execs the server
 * with -displayfd on a pipe, then reads the display number the server writes there. stop
 * terminates and reaps the child. screen opens a fresh X connection for each capture and closes it
 * afterwards.
 */
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start(const std::string& screen, std::string& error)
{
    stop();
    // This is checked first, so a missing install gets a clear error instead of an exec failure
    // hidden in the child.
    if (access(program, X_OK) != 0)
    {
        error = std::string(program) + " is not installed (apt-get install xvfb)";
        return false;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        error = "no pipe for Xvfb";
        return false;
    }
    pid = fork();
    if (pid == 0)
    {
        close(pipeEnds[0]);
        const std::string fd = std::to_string(pipeEnds[1]);
        // Its chatter stays out of the test's output.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
        {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execl(program, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        // _exit skips the parent's exit handlers in the forked child; 127 marks the failed exec.
        _exit(127);
    }
    // The parent drops the write end, so if Xvfb dies the read below sees end of file instead of
    // waiting.
    close(pipeEnds[1]);
    if (pid < 0)
    {
        close(pipeEnds[0]);
        error = "cannot start Xvfb";
        return false;
    }
    // The display number, a line, once the server listens.
    std::string number;
    pollfd waiting{pipeEnds[0], POLLIN, 0};
    char c = 0;
    // Each byte is awaited for up to 20 s. A newline, end of file or timeout ends the number.
    while (poll(&waiting, 1, 20000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (number.empty())
    {
        error = "Xvfb did not start";
        // stop kills and reaps a server that never reported its display.
        stop();
        return false;
    }
    name = ":" + number;
    return true;
}

void XvfbServer::stop()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        int status = 0;
        // Waits for the child to exit and retries when a signal interrupts waitpid.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    pid = -1;
    name.clear();
}

cv::Mat XvfbServer::screen() const
{
    Display* display = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (display == nullptr)
        return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    cv::Mat bgr;
    if (image != nullptr)
    {
        // A 24-bit screen keeps each pixel in 32 bits, blue first.
        const cv::Mat bgrx(attributes.height, attributes.width, CV_8UC4, image->data,
                           static_cast<std::size_t>(image->bytes_per_line));
        cv::cvtColor(bgrx, bgr, cv::COLOR_BGRA2BGR);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return bgr;
}
