// --record: what the window shows, frame by frame, into a video file.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <string>

class FrameRecorder
{
public:
    // False with error set when the file cannot be opened for writing.
    bool open(const std::string& path, cv::Size size, double fps, std::string& error);
    bool active() const { return writer.isOpened(); }
    // Reads the window's back buffer (framebuffer 0) and appends it; a
    // window resized since open is scaled to the video's size.
    void addWindowFrame(int width, int height);
    void close();
    // The window's back buffer as 8-bit BGR, top row first.
    static cv::Mat readWindow(int width, int height);
    int frames() const { return count; }

private:
    cv::VideoWriter writer;
    cv::Size videoSize;
    int count = 0;
};
