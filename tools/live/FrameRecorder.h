// --record: the effect's picture, frame by frame, into a video file written
// as the renderer writes its videos (VideoEncoder).
#pragma once

#include "VideoEncoder.h"

#include <opencv2/core.hpp>

#include <string>

class FrameRecorder
{
public:
    // False with error set when the file cannot be opened for writing. The
    // video is size, cut to even numbers as encoders want; the name was
    // checked with VideoEncoder::checkName before.
    bool open(const std::string& path, cv::Size size, double fps, std::string& error);
    bool active() const { return video.isOpen(); }
    // Appends an 8-bit BGR picture of the size given to open, top row first.
    void add(const cv::Mat& picture);
    // Finishes the file so that it plays.
    void close();
    // The window's back buffer as 8-bit BGR, top row first.
    static cv::Mat readWindow(int width, int height);
    int frames() const { return video.frames(); }
    // "avc1" and so on, for the closing line.
    const std::string& codec() const { return video.codec(); }

private:
    VideoEncoder video;
};
