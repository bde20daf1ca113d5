// Where rendered frames go. The kind of each output follows its name: a
// picture name (.png and the other formats OpenCV writes) holds the last
// frame, a picture name with a frame-number slot holds every frame, a video
// name (.mp4 .m4v .mov .mkv .avi) holds every frame through VideoEncoder.
// A contact sheet may be added.
#pragma once

#include "ContactSheet.h"
#include "NumberedPattern.h"
#include "VideoEncoder.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

class FrameSink
{
public:
    // Checks the name only; false with error set when the format cannot be
    // told or the frame-number slot is malformed.
    bool add(const std::string& path, std::string& error);
    bool addContactSheet(const std::string& path, int frames, std::string& error);
    bool empty() const { return outputs.empty() && sheetPath.empty(); }

    // Makes missing folders, opens the video writers and makes sure every
    // picture output can be written. False with error set otherwise.
    bool open(cv::Size size, double fps, int totalFrames, std::string& error);
    bool wantsFrame(int frame) const;
    // bgr: 8-bit BGR, top row first, of the size given to open().
    bool write(int frame, const cv::Mat& bgr, std::string& error);
    // Closes the videos and writes the contact sheet.
    bool finish(std::string& error);
    // One line per output for the closing summary.
    std::vector<std::string> summary() const;
    // The video outputs' paths, in the order given.
    std::vector<std::string> videos() const;

private:
    enum class Kind
    {
        Picture,
        Sequence,
        Video
    };
    struct Output
    {
        Kind kind = Kind::Picture;
        NumberedPattern pattern;
        std::unique_ptr<VideoEncoder> video;
        int written = 0;
    };
    bool openVideo(Output& output, cv::Size size, double fps, std::string& error);
    static bool writePicture(const std::string& path, const cv::Mat& bgr, std::string& error);
    static bool prepareFolder(const std::string& path, std::string& error);

    std::vector<Output> outputs;
    std::string sheetPath;
    int sheetFrames = 0;
    ContactSheet sheet;
    int lastFrame = 0;
};
