/*
 * Writes frames to a video file through an OpenCV VideoWriter on the build's back end. checkName
 * and isVideoName classify a path by its lower-cased extension against VideoBackend's lists. open
 * trims the size to even numbers, checks that the path opens for writing, then tries the
 * container's codecs best first and keeps the first writer that opens. write crops each picture to
 * that even size. close releases the writer, and the destructor calls close, so the file is
 * finished even without an explicit close.
 */
#include "VideoEncoder.h"

#include "VideoBackend.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
std::string extensionOf(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool listed(const std::string& ext, std::initializer_list<const char*> extensions)
{
    // The comparison is exact, so a path with no extension matches no entry.
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; });
}

// The codecs to try for a container, best first. H.264 ("avc1") where the
// container takes it; MPEG-4 part 2 and Motion JPEG as fallbacks that every
// FFmpeg build has.
std::vector<std::string> codecsFor(const std::string& ext)
{
    // An .avi tries Motion JPEG first and never tries H.264.
    if (ext == ".avi")
        return {"MJPG", "mp4v"};
    return {"avc1", "mp4v", "MJPG"};
}
} // namespace

bool VideoEncoder::isVideoName(const std::string& path)
{
    return listed(extensionOf(path), videoExtensions);
}

bool VideoEncoder::checkName(const std::string& path, std::string& error)
{
    const std::string ext = extensionOf(path);
    if (listed(ext, videoExtensions))
        return true;
    if (listed(ext, otherVideoExtensions))
        error = "\"" + path + "\": this build writes videos as " + videoExtensionList(" or ") + " only";
    else if (ext == ".gif")
        error = "\"" + path + "\": animated GIFs are not written; give a video name (" + videoExtensionList(" ") + ")";
    else
        error = "\"" + path + "\": cannot tell the output format from the name; give a video name (" +
                videoExtensionList(" ") + ")";
    return false;
}

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder()
{
    close();
}

bool VideoEncoder::open(const std::string& path, cv::Size size, double fps, std::string& error)
{
    // Closing first finishes any previous file and leaves the encoder closed if this open fails.
    close();
    filePath = path;
    written = 0;
    // & ~1 clears the lowest bit: 641x481 becomes 640x480.
    videoSize = cv::Size(size.width & ~1, size.height & ~1);
    // A side of 1 pixel rounds down to 0 and is refused here.
    if (videoSize.width < 2 || videoSize.height < 2)
    {
        error = "cannot write the video \"" + path + "\": a picture of " + std::to_string(size.width) + "x" +
                std::to_string(size.height) + " is too small for a video";
        return false;
    }
    {
        // Append mode tests writability without truncating an existing file, and gives a plain
        // message before any codec is tried.
        std::ofstream probe(path, std::ios::binary | std::ios::app);
        if (!probe)
        {
            error = "cannot write output \"" + path + "\": the file cannot be opened for writing";
            return false;
        }
    }
    for (const auto& codec : codecsFor(extensionOf(path)))
    {
        // Each codec gets a fresh writer, so a failed attempt leaves no state behind.
        auto made = std::make_unique<cv::VideoWriter>();
        try
        {
            made->open(path, videoBackend, cv::VideoWriter::fourcc(codec[0], codec[1], codec[2], codec[3]), fps,
                       videoSize, true);
        }
        catch (const cv::Exception&)
        {
            // A back end may throw rather than fail quietly; either way the next codec is tried.
            continue;
        }
        if (made->isOpened())
        {
            codecName = codec;
            // A non-null writer is what isOpen and write test.
            writer = std::move(made);
            return true;
        }
    }
    error =
        "cannot write output \"" + path + "\": OpenCV's video writer (FFmpeg) cannot open it with any of its codecs";
    return false;
}

bool VideoEncoder::isOpen() const
{
    return writer != nullptr;
}

bool VideoEncoder::write(const cv::Mat& bgr, std::string& error)
{
    // Larger pictures are cropped and smaller ones refused; a write before open or after close
    // also fails here.
    if (!writer || bgr.cols < videoSize.width || bgr.rows < videoSize.height)
    {
        error = "cannot write output \"" + filePath + "\": the picture does not fit the video";
        return false;
    }
    try
    {
        // The ROI keeps the top-left videoSize, so a 641x481 picture loses its last column and
        // row.
        writer->write(bgr(cv::Rect(cv::Point(0, 0), videoSize)));
    }
    catch (const cv::Exception& e)
    {
        error = "cannot write output \"" + filePath + "\": " + e.err;
        return false;
    }
    ++written;
    return true;
}

void VideoEncoder::close()
{
    // release finishes the file, and reset makes isOpen false, so a second close does nothing
    // more.
    if (writer)
        writer->release();
    writer.reset();
}
