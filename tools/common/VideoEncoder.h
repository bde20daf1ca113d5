// One video file written frame by frame, as both programs write them: the
// renderer's video outputs and the live host's recording. The container
// follows the name; the codec is the best the container and OpenCV's
// FFmpeg writer take (H.264 first). Encoders want even sizes: an odd last
// column or row is left out rather than the picture scaled.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <memory>
#include <string>

class VideoEncoder
{
public:
    // Whether a name ends in a video container this build writes
    // (.mp4 .m4v .mov .mkv .avi; .avi alone on Windows), case aside.
    static bool isVideoName(const std::string& path);
    // The one check of a video output's name: false with error set for a
    // name this build writes no video to (an animated GIF, a picture, a
    // container only another build writes).
    static bool checkName(const std::string& path, std::string& error);

    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Opens the file for pictures of size at fps; false with error set when
    // no codec can write it.
    bool open(const std::string& path, cv::Size size, double fps, std::string& error);
    bool isOpen() const;
    // Appends an 8-bit BGR picture of the size given to open, top row first.
    bool write(const cv::Mat& bgr, std::string& error);
    // Finishes the file (its index written): it plays from here on.
    void close();

    const std::string& path() const { return filePath; }
    // "avc1", "mp4v" or "MJPG": the codec open() found.
    const std::string& codec() const { return codecName; }
    int frames() const { return written; }

private:
    std::unique_ptr<cv::VideoWriter> writer;
    std::string filePath;
    std::string codecName;
    cv::Size videoSize;
    int written = 0;
};
