#include "FrameSink.h"

#include "VideoBackend.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
std::string extensionOf(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool listed(const std::string& ext, std::initializer_list<const char*> extensions)
{
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; });
}

// The codecs to try for a container, best first. H.264 ("avc1") where the
// container takes it; MPEG-4 part 2 and Motion JPEG as fallbacks that every
// FFmpeg build has.
std::vector<std::string> codecsFor(const std::string& ext)
{
    if (ext == ".avi")
        return {"MJPG", "mp4v"};
    return {"avc1", "mp4v", "MJPG"};
}
} // namespace

bool FrameSink::add(const std::string& path, std::string& error)
{
    Output output;
    if (path.empty())
    {
        error = "--output needs a file name";
        return false;
    }
    if (!output.pattern.parse(path, error))
        return false;
    const std::string ext = extensionOf(path);
    if (listed(ext, otherVideoExtensions))
    {
        error = "\"" + path + "\": this build writes videos as " + videoExtensionList(" or ") + " only";
        return false;
    }
    if (listed(ext, videoExtensions))
    {
        if (output.pattern.numbered())
        {
            error = "\"" + path + "\": a video name cannot hold a frame-number slot";
            return false;
        }
        output.kind = Kind::Video;
    }
    else if (!ext.empty() && cv::haveImageWriter(path))
    {
        output.kind = output.pattern.numbered() ? Kind::Sequence : Kind::Picture;
    }
    else
    {
        error = "\"" + path +
                "\": cannot tell the output format from the name; use a picture name (.png, .jpg, ...), a "
                "numbered picture name (out_%04d.png, out_####.png) or a video name (" +
                videoExtensionList(" ") + ")";
        return false;
    }
    outputs.push_back(std::move(output));
    return true;
}

bool FrameSink::addContactSheet(const std::string& path, int frames, std::string& error)
{
    NumberedPattern pattern;
    if (!pattern.parse(path, error))
        return false;
    if (pattern.numbered() || !cv::haveImageWriter(path) || extensionOf(path).empty())
    {
        error = "\"" + path + "\": the contact sheet needs a plain picture name such as sheet.png";
        return false;
    }
    sheetPath = path;
    sheetFrames = frames;
    return true;
}

bool FrameSink::prepareFolder(const std::string& path, std::string& error)
{
    const fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        return true;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    if (!fs::create_directories(folder, ec) || ec)
    {
        error = "cannot write output \"" + path + "\": cannot make the folder \"" + folder.string() + "\" (" +
                (ec ? ec.message() : std::string("not a folder")) + ")";
        return false;
    }
    return true;
}

bool FrameSink::open(cv::Size size, double fps, int totalFrames, std::string& error)
{
    lastFrame = totalFrames - 1;
    for (auto& output : outputs)
    {
        const std::string first = output.pattern.pathFor(0);
        if (!prepareFolder(first, error))
            return false;
        if (output.kind == Kind::Video)
        {
            if (!openVideo(output, size, fps, error))
                return false;
            continue;
        }
        // Opening the file now turns a late failure after a long render into
        // an early one; the picture itself replaces this empty file.
        std::ofstream probe(first, std::ios::binary | std::ios::app);
        if (!probe)
        {
            error = "cannot write output \"" + first + "\": the file cannot be opened for writing";
            return false;
        }
    }
    if (!sheetPath.empty())
    {
        if (!prepareFolder(sheetPath, error))
            return false;
        std::ofstream probe(sheetPath, std::ios::binary | std::ios::app);
        if (!probe)
        {
            error = "cannot write output \"" + sheetPath + "\": the file cannot be opened for writing";
            return false;
        }
        sheet.plan(totalFrames, sheetFrames);
    }
    return true;
}

bool FrameSink::openVideo(Output& output, cv::Size size, double fps, std::string& error)
{
    const std::string& path = output.pattern.path();
    {
        std::ofstream probe(path, std::ios::binary | std::ios::app);
        if (!probe)
        {
            error = "cannot write output \"" + path + "\": the file cannot be opened for writing";
            return false;
        }
    }
    for (const auto& codec : codecsFor(extensionOf(path)))
    {
        auto writer = std::make_unique<cv::VideoWriter>();
        try
        {
            writer->open(path, videoBackend, cv::VideoWriter::fourcc(codec[0], codec[1], codec[2], codec[3]), fps, size,
                         true);
        }
        catch (const cv::Exception&)
        {
            continue;
        }
        if (writer->isOpened())
        {
            output.codec = codec;
            output.writer = std::move(writer);
            return true;
        }
    }
    error =
        "cannot write output \"" + path + "\": OpenCV's video writer (FFmpeg) cannot open it with any of its codecs";
    return false;
}

bool FrameSink::wantsFrame(int frame) const
{
    for (const auto& output : outputs)
        if (output.kind != Kind::Picture || frame == lastFrame)
            return true;
    return !sheetPath.empty() && sheet.wants(frame);
}

bool FrameSink::writePicture(const std::string& path, const cv::Mat& bgr, std::string& error)
{
    bool written = false;
    try
    {
        written = cv::imwrite(path, bgr);
    }
    catch (const cv::Exception& e)
    {
        error = "cannot write output \"" + path + "\": " + e.err;
        return false;
    }
    if (!written)
        error = "cannot write output \"" + path + "\"";
    return written;
}

bool FrameSink::write(int frame, const cv::Mat& bgr, std::string& error)
{
    for (auto& output : outputs)
    {
        switch (output.kind)
        {
        case Kind::Picture:
            if (frame != lastFrame)
                continue;
            if (!writePicture(output.pattern.path(), bgr, error))
                return false;
            break;
        case Kind::Sequence:
            if (!writePicture(output.pattern.pathFor(frame), bgr, error))
                return false;
            break;
        case Kind::Video:
            try
            {
                output.writer->write(bgr);
            }
            catch (const cv::Exception& e)
            {
                error = "cannot write output \"" + output.pattern.path() + "\": " + e.err;
                return false;
            }
            break;
        }
        ++output.written;
    }
    if (!sheetPath.empty() && sheet.wants(frame))
        sheet.add(frame, bgr);
    return true;
}

bool FrameSink::finish(std::string& error)
{
    for (auto& output : outputs)
        if (output.writer)
            output.writer->release();
    if (!sheetPath.empty() && !sheet.write(sheetPath, error))
        return false;
    return true;
}

std::vector<std::string> FrameSink::summary() const
{
    std::vector<std::string> lines;
    for (const auto& output : outputs)
    {
        switch (output.kind)
        {
        case Kind::Picture:
            lines.push_back(output.pattern.path() + " (picture of frame " + std::to_string(lastFrame) + ")");
            break;
        case Kind::Sequence:
            lines.push_back(output.pattern.path() + " (" + std::to_string(output.written) + " numbered picture" +
                            (output.written == 1 ? ", " : "s, ") + output.pattern.pathFor(0) + " to " +
                            output.pattern.pathFor(lastFrame) + ")");
            break;
        case Kind::Video:
            lines.push_back(output.pattern.path() + " (video, " + std::to_string(output.written) + " frame" +
                            (output.written == 1 ? "" : "s") + ", codec " + output.codec + ")");
            break;
        }
    }
    if (!sheetPath.empty())
        lines.push_back(sheetPath + " (contact sheet of " + std::to_string(sheet.size()) + " frame" +
                        (sheet.size() == 1 ? ")" : "s)"));
    return lines;
}

std::vector<std::string> FrameSink::videos() const
{
    std::vector<std::string> paths;
    for (const auto& output : outputs)
        if (output.kind == Kind::Video)
            paths.push_back(output.pattern.path());
    return paths;
}
