// --record: the effect's picture, frame by frame, into a video file.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <string>

class FrameRecorder
{
public:
    // False with error set when the file cannot be opened for writing. The
    // video is size, cut to even numbers as encoders want.
    bool open(const std::string& path, cv::Size size, double fps, std::string& error);
    bool active() const { return writer.isOpened(); }
    // Appends an 8-bit BGR picture of the size given to open, top row first.
    void add(const cv::Mat& picture);
    void close();
    // The window's back buffer as 8-bit BGR, top row first.
    static cv::Mat readWindow(int width, int height);
    int frames() const { return count; }

private:
    cv::VideoWriter writer;
    cv::Size videoSize;
    int count = 0;
};
