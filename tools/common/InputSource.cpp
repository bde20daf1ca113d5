/*
 * Opens one input and hands out frames by render index, all as 8-bit pictures with three or four
 * channels. open sorts a path into a numbered sequence, a picture or a video, and reads the first
 * frame into stillFrame, which fixes frameSize and count. frame serves later indexes from the file
 * list or the open capture, looping by index % count. A video capture is read forward one frame
 * per call, so frame expects indexes in order from 0.
 */
#include "InputSource.h"

#include "VideoBackend.h"

#include "DemoPicture.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// Names that promise a picture: such a file that does not decode is a broken
// picture, not a video to try next.
bool hasPictureName(const std::string& path)
{
    // The extension is compared in lower case, so IMG.PNG counts as a picture name.
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".webp", ".pbm", ".pgm", ".ppm", ".pnm",
                              ".exr", ".hdr", ".jp2", ".ras", ".sr"})
        if (ext == known)
            return true;
    return false;
}
} // namespace

void InputSource::openDemo(int width, int height)
{
    sourceKind = Kind::Demo;
    stillFrame = DemoPicture::make(width, height);
    frameSize = stillFrame.size();
    count = 1;
}

bool InputSource::open(const std::string& path, std::string& error)
{
    sourcePath = path;
    std::string patternError;
    const bool parsed = pattern.parse(path, patternError);
    std::error_code ec;
    const bool isFile = fs::is_regular_file(path, ec);
    // A name with a frame-number slot is a sequence unless a file of exactly
    // that name exists.
    if (parsed && pattern.numbered() && !isFile)
        return openSequence(path, error);
    if (!isFile)
    {
        error = fs::exists(path, ec) ? "cannot read input \"" + path + "\": not a regular file"
                                     : "cannot read input \"" + path + "\": no such file";
        return false;
    }
    // A file named like a picture, or one whose signature OpenCV recognises, goes to the picture
    // reader and is never retried as a video. Anything else is tried as a video.
    if (hasPictureName(path) || cv::haveImageReader(path))
    {
        sourceKind = Kind::Picture;
        count = 1;
        if (!readPicture(path, stillFrame, error))
            return false;
        frameSize = stillFrame.size();
        return true;
    }
    return openVideo(path, error);
}

bool InputSource::readPicture(const std::string& path, cv::Mat& out, std::string& error) const
{
    cv::Mat picture;
    try
    {
        picture = cv::imread(path, cv::IMREAD_UNCHANGED);
    }
    catch (const cv::Exception&)
    {
        picture.release();
    }
    if (picture.empty())
    {
        error = "cannot read input \"" + path + "\": not a picture OpenCV can decode";
        return false;
    }
    out = normalise(picture);
    return true;
}

cv::Mat InputSource::normalise(const cv::Mat& picture) const
{
    cv::Mat eight = picture;
    // 16-bit values divide by 257, so 65535 maps to 255. Float pictures are taken as 0 to 1 and
    // multiplied by 255. Other depths convert with scale 1, which saturates values out of range.
    if (picture.depth() == CV_16U)
        picture.convertTo(eight, CV_8U, 1.0 / 257.0);
    else if (picture.depth() != CV_8U)
        picture.convertTo(eight, CV_8U, picture.depth() == CV_32F || picture.depth() == CV_64F ? 255.0 : 1.0);
    cv::Mat out;
    // Grey becomes three equal channels, and two-channel grey plus alpha keeps only the grey.
    // Three or four channels pass as they are, so an alpha channel survives as BGRA.
    if (eight.channels() == 1)
        cv::cvtColor(eight, out, cv::COLOR_GRAY2BGR);
    else if (eight.channels() == 2)
    {
        cv::Mat grey;
        cv::extractChannel(eight, grey, 0);
        cv::cvtColor(grey, out, cv::COLOR_GRAY2BGR);
    }
    else
        out = eight;
    return out;
}

bool InputSource::openVideo(const std::string& path, std::string& error)
{
    sourceKind = Kind::Video;
    try
    {
        // A cv::Exception from opening counts as a failed open, which the isOpened test below then
        // reports.
        capture.open(path, videoBackend);
    }
    catch (const cv::Exception&)
    {
        capture.release();
    }
    cv::Mat first;
    if (!capture.isOpened() || !readVideoFrame(first))
    {
        error = "cannot read input \"" + path + "\": neither a picture nor a video that OpenCV can decode";
        return false;
    }
    stillFrame = first;
    frameSize = first.size();
    videoRate = capture.get(cv::CAP_PROP_FPS);
    // The negated test also rejects NaN, so any rate outside 0 to 1000 is reported as none.
    if (!(videoRate > 0.0 && videoRate <= 1000.0))
        videoRate = 0.0;
    count = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_COUNT));
    if (count <= 0)
    {
        // No count in the container: decode to the end once to learn it.
        count = 1;
        cv::Mat skipped;
        // The first frame was already read above, so count starts at 1 and each further decoded
        // frame adds one.
        while (readVideoFrame(skipped))
            ++count;
        // Counting left the capture at the end. Reopening and consuming the first frame again
        // matters because frame serves index 0 from stillFrame and expects the next read to give
        // frame 1.
        capture.open(path, videoBackend);
        readVideoFrame(skipped);
    }
    return true;
}

bool InputSource::readVideoFrame(cv::Mat& out)
{
    cv::Mat decoded;
    try
    {
        if (!capture.read(decoded) || decoded.empty())
            return false;
    }
    catch (const cv::Exception&)
    {
        return false;
    }
    out = normalise(decoded);
    return true;
}

bool InputSource::openSequence(const std::string& path, std::string& error)
{
    sourceKind = Kind::Sequence;
    // Keyed by frame number, so the list comes out in ascending order with gaps closed up: files
    // 1, 2 and 5 give a three-frame sequence.
    std::map<long, std::string> found;
    std::error_code ec;
    // A directory error ends the scan, and whatever was found up to then still counts.
    for (fs::directory_iterator it(pattern.directory(), ec), end; !ec && it != end; it.increment(ec))
    {
        long number = 0;
        if (it->is_regular_file(ec) && pattern.matches(it->path().filename().string(), number))
            found.emplace(number, pattern.pathFor(number));
    }
    if (found.empty())
    {
        error = "cannot read input \"" + path + "\": no files match the numbered pattern in \"" + pattern.directory() +
                "\"";
        return false;
    }
    sequenceFiles.clear();
    for (const auto& [number, file] : found)
        sequenceFiles.push_back(file);
    count = static_cast<int>(sequenceFiles.size());
    if (!readPicture(sequenceFiles.front(), stillFrame, error))
        return false;
    frameSize = stillFrame.size();
    return true;
}

bool InputSource::frame(int index, cv::Mat& out, std::string& error)
{
    switch (sourceKind)
    {
    case Kind::Demo:
    case Kind::Picture:
        out = stillFrame;
        return true;
    case Kind::Sequence:
    {
        // Each call decodes its file again; index 5 of a three-file sequence reads the third file,
        // since 5 % 3 = 2.
        const auto& file = sequenceFiles[static_cast<std::size_t>(index % count)];
        cv::Mat picture;
        if (!readPicture(file, picture, error))
            return false;
        // Every frame is handed over at the first frame's size.
        if (picture.size() != frameSize)
            cv::resize(picture, picture, frameSize, 0, 0, cv::INTER_AREA);
        out = picture;
        return true;
    }
    case Kind::Video:
        // Index 0 reuses the frame that open already decoded, which leaves the capture at frame 1.
        if (index == 0)
        {
            out = stillFrame;
            return true;
        }
        if (index % count != 0 && !readVideoFrame(out))
        {
            // The container promised more frames than decode: a file cut
            // short or damaged. Looping here would repeat the decoded part
            // as if it were the whole clip.
            error = "\"" + sourcePath + "\" ends after " + std::to_string(index % count) +
                    " frames, though it claims " + std::to_string(count) +
                    ": the file is cut short or damaged (--frames " + std::to_string(index % count) +
                    " renders what there is)";
            return false;
        }
        // With count 3, indexes 1 and 2 read on. Index 3 gives 3 % 3 = 0, so it reopens the file
        // and reads the first frame again, and index 4 reads on from there.
        if (index % count == 0)
        {
            // Loop: start the video again.
            capture.open(sourcePath, videoBackend);
            if (!capture.isOpened() || !readVideoFrame(out))
            {
                error = "cannot read frame " + std::to_string(index) + " of \"" + sourcePath + "\"";
                return false;
            }
        }
        if (out.size() != frameSize)
            cv::resize(out, out, frameSize, 0, 0, cv::INTER_AREA);
        return true;
    }
    return false;
}

std::string InputSource::describe() const
{
    // Gives lines such as "video clip.mp4 1920x1080, 250 frames". The final return covers a Kind
    // value outside the four cases.
    const std::string size = std::to_string(frameSize.width) + "x" + std::to_string(frameSize.height);
    switch (sourceKind)
    {
    case Kind::Demo:
        return "demo picture " + size;
    case Kind::Picture:
        return "picture " + sourcePath + " " + size;
    case Kind::Video:
        return "video " + sourcePath + " " + size + ", " + std::to_string(count) + " frames";
    case Kind::Sequence:
        return "sequence " + sourcePath + " " + size + ", " + std::to_string(count) + " frames";
    }
    return size;
}
