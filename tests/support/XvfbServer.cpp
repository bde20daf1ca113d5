#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::installed()
{
    return access(program, X_OK) == 0;
}

bool XvfbServer::start(const std::vector<std::string>& screens, std::string& error)
{
    stop();
    if (!installed())
    {
        error = std::string(program) + " is not installed (apt-get install xvfb)";
        return false;
    }
    // Closed on exec, so that no other program started meanwhile holds the
    // pipe open; the server's end is kept open for it in the child.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    {
        error = "no pipe for Xvfb";
        return false;
    }
    // Everything the child needs is made before the fork: between fork and
    // exec a threaded program may only make system calls.
    const std::string fd = std::to_string(pipeEnds[1]);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd};
    for (std::size_t s = 0; s < screens.size(); ++s)
        arguments.insert(arguments.end(), {"-screen", std::to_string(s), screens[s]});
    arguments.insert(arguments.end(), {"-nolisten", "tcp"});
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0)
    {
        // The server ends with this program, however the program ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        fcntl(pipeEnds[1], F_SETFD, 0);
        // Its chatter stays out of the test's output.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
        {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execv(program, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid < 0)
    {
        close(pipeEnds[0]);
        error = "cannot start Xvfb";
        return false;
    }
    // The display number, a line, once the server listens; an end of file
    // when it gave up.
    std::string number;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (number.empty())
    {
        error = "Xvfb did not start";
        stop();
        return false;
    }
    name = ":" + number;
    return true;
}

std::string XvfbServer::display(int screen) const
{
    return name + "." + std::to_string(screen);
}

void XvfbServer::stop()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        int status = 0;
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
