// Where skeinfly-live's frames come from: a camera through OpenCV's capture,
// or what skeinfly-render reads (a picture, a looping video, the demo
// picture).
#pragma once

#include "InputSource.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <string>

class LiveInput
{
public:
    bool openCamera(int index, std::string& error);
    bool openFile(const std::string& path, std::string& error);
    void openDemo(int width, int height);

    cv::Size size() const;
    // Frames per second to show: the video's or camera's rate, else 30.
    double rate() const;
    bool still() const { return !camera.isOpened() && source.still(); }
    std::string describe() const;
    // The next frame (a video loops); false with error set when none comes.
    bool next(cv::Mat& out, std::string& error);

private:
    InputSource source;
    cv::VideoCapture camera;
    int cameraIndex = -1;
    cv::Size cameraSize;
    int frameNumber = 0;
};
