// Where the frames handed to the module come from: a picture file, a video
// file, a numbered image sequence, or the built-in demo picture. Frames are
// 8-bit BGR or BGRA, top row first; a short input loops.
#pragma once

#include "NumberedPattern.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <string>
#include <vector>

class InputSource
{
public:
    enum class Kind
    {
        Demo,
        Picture,
        Video,
        Sequence
    };

    void openDemo(int width, int height);
    // False with error set when the input cannot be read; reads the first
    // frame to be sure.
    bool open(const std::string& path, std::string& error);

    Kind kind() const { return sourceKind; }
    bool still() const { return sourceKind == Kind::Demo || sourceKind == Kind::Picture; }
    cv::Size size() const { return frameSize; }
    // Frames the input holds (1 for a picture).
    int frameCount() const { return count; }
    // The video's own rate, 0 when it has none.
    double rate() const { return videoRate; }
    std::string describe() const;

    // Frame number index of the render (the input loops when it is shorter).
    bool frame(int index, cv::Mat& out, std::string& error);

private:
    bool openVideo(const std::string& path, std::string& error);
    bool openSequence(const std::string& path, std::string& error);
    bool readVideoFrame(cv::Mat& out);
    bool readPicture(const std::string& path, cv::Mat& out, std::string& error) const;
    cv::Mat normalise(const cv::Mat& picture) const;

    Kind sourceKind = Kind::Demo;
    std::string sourcePath;
    cv::Size frameSize;
    int count = 1;
    double videoRate = 0.0;
    cv::Mat stillFrame;
    cv::VideoCapture capture;
    NumberedPattern pattern;
    std::vector<std::string> sequenceFiles;
};
