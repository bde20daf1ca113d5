/*
 * Sends rendered frames to every output named on the command line and to an optional contact
 * sheet. add() sorts each name into a Picture (last frame only), a Sequence (one numbered file per
 * frame) or a Video through VideoEncoder; addContactSheet() records a sheet name and frame count.
 * open() must come before write(): it makes folders, opens the encoders, probes picture files and
 * plans the sheet. wantsFrame() tells the caller which frames anything needs, write() hands each
 * frame to every output and counts it, and finish() closes videos, removes empty probes and writes
 * the sheet.
 */
#include "FrameSink.h"

#include "VideoBackend.h"
#include "VideoEncoder.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// Lowercased, so ".PNG" is recognised as ".png".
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
    // A video name, or a name that is neither a video's nor a picture's,
    // goes through the check the live host's recording goes through.
    const bool picture = !ext.empty() && !VideoEncoder::isVideoName(path) && cv::haveImageWriter(path);
    if (!picture && !VideoEncoder::checkName(path, error))
    {
        // The hint about picture names is added unless the extension is .gif or one in
        // otherVideoExtensions.
        if (ext != ".gif" && !listed(ext, otherVideoExtensions))
            error += "; or a picture name (.png, .jpg, ...) or a numbered picture name (out_%04d.png, "
                     "out_####.png)";
        return false;
    }
    if (!picture)
    {
        // A video is one file, so a name with a frame-number slot is refused.
        if (output.pattern.numbered())
        {
            error = "\"" + path + "\": a video name cannot hold a frame-number slot";
            return false;
        }
        output.kind = Kind::Video;
    }
    else
    {
        output.kind = output.pattern.numbered() ? Kind::Sequence : Kind::Picture;
    }
    outputs.push_back(std::move(output));
    return true;
}

bool FrameSink::addContactSheet(const std::string& path, int frames, std::string& error)
{
    NumberedPattern pattern;
    if (!pattern.parse(path, error))
        return false;
    // The sheet is one picture, so a numbered name, a missing extension or a format OpenCV cannot
    // write is refused.
    if (pattern.numbered() || !cv::haveImageWriter(path) || extensionOf(path).empty())
    {
        error = "\"" + path + "\": the contact sheet needs a plain picture name such as sheet.png";
        return false;
    }
    sheetPath = path;
    // The frame count is kept for open(), where the number of frames to choose from is known.
    sheetFrames = frames;
    return true;
}

bool FrameSink::prepareFolder(const std::string& path, std::string& error)
{
    // A bare file name has no folder to make.
    const fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        return true;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    // When the path names something that is not a folder, create_directories fails without an
    // error code, hence "not a folder".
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
    // Picture outputs, wantsFrame() and summary() all go by this last frame number.
    lastFrame = totalFrames - 1;
    for (auto& output : outputs)
    {
        // Only the folder and file of frame 0 are checked.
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
        // Planned here, once totalFrames is known; wants() chooses nothing before.
        sheet.plan(totalFrames, sheetFrames);
    }
    return true;
}

bool FrameSink::openVideo(Output& output, cv::Size size, double fps, std::string& error)
{
    output.video = std::make_unique<VideoEncoder>();
    return output.video->open(output.pattern.path(), size, fps, error);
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
            // continue also skips the count, so a picture's written is 1 only once the last frame
            // is stored.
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
            if (!output.video->write(bgr, error))
                return false;
            break;
        }
        // written feeds summary() and tells finish() whether a picture was stored.
        ++output.written;
    }
    // The sheet takes the frame only after every output has taken it; a failure above returns
    // first.
    if (!sheetPath.empty() && sheet.wants(frame))
        sheet.add(frame, bgr);
    return true;
}

bool FrameSink::finish(std::string& error)
{
    for (auto& output : outputs)
    {
        if (output.video)
            output.video->close();
        // A render that stopped early leaves no empty file where its last
        // picture would have gone.
        std::error_code ec;
        // Only a picture never written whose file is still empty, the probe from open(), is
        // removed; the error_code forms make a failing check leave the file in place.
        if (output.kind == Kind::Picture && output.written == 0 && fs::is_regular_file(output.pattern.path(), ec) &&
            fs::file_size(output.pattern.path(), ec) == 0)
            fs::remove(output.pattern.path(), ec);
    }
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
            // The line states the last frame, written or not.
            lines.push_back(output.pattern.path() + " (picture of frame " + std::to_string(lastFrame) + ")");
            break;
        case Kind::Sequence:
            // One picture reads "1 numbered picture, "; any other count takes the plural.
            lines.push_back(output.pattern.path() + " (" + std::to_string(output.written) + " numbered picture" +
                            (output.written == 1 ? ", " : "s, ") + output.pattern.pathFor(0) + " to " +
                            output.pattern.pathFor(lastFrame) + ")");
            break;
        case Kind::Video:
            lines.push_back(output.pattern.path() + " (video, " + std::to_string(output.written) + " frame" +
                            (output.written == 1 ? "" : "s") + ", codec " + output.video->codec() + ")");
            break;
        }
    }
    if (!sheetPath.empty())
        lines.push_back(sheetPath + " (contact sheet of " + std::to_string(sheet.size()) + " frame" +
                        (sheet.size() == 1 ? ")" : "s)"));
    // The sheet's count is the frames added, which can fall short of those planned when a render
    // stops early.
    return lines;
}

std::vector<std::string> FrameSink::videos() const
{
    std::vector<std::string> paths;
    // Only videos, in the order add() received them.
    for (const auto& output : outputs)
        if (output.kind == Kind::Video)
            paths.push_back(output.pattern.path());
    return paths;
}
