/*
 * Builds a picture of chosen render frames. plan() picks evenly spaced frame numbers in ascending
 * order so that wants() can binary search them; add() keeps a thumbnail of each frame it is given;
 * write() lays the thumbnails out in up to four columns, each under a label strip with its frame
 * number.
 */
#include "ContactSheet.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

void ContactSheet::plan(int totalFrames, int wanted)
{
    chosen.clear();
    frames.clear();
    // At least one frame, never more than there are.
    const int count = std::max(1, std::min(wanted, totalFrames));
    for (int i = 0; i < count; ++i)
    {
        // Frames i*(totalFrames-1)/(count-1), rounded: 100 frames and 4 wanted give 0, 33, 66 and
        // 99; a single frame is the last.
        const int frame = count == 1
                              ? totalFrames - 1
                              : static_cast<int>(std::lround(static_cast<double>(i) * (totalFrames - 1) / (count - 1)));
        // The frames come in ascending order, so a repeated one would sit next to its twin;
        // skipping it keeps chosen sorted and unique.
        if (chosen.empty() || chosen.back() != frame)
            chosen.push_back(frame);
    }
}

bool ContactSheet::wants(int frame) const
{
    return std::binary_search(chosen.begin(), chosen.end(), frame);
}

void ContactSheet::add(int frame, const cv::Mat& bgr)
{
    // Thumbnails at most 400 pixels wide keep a long render's sheet small.
    const double scale = std::min(1.0, 400.0 / std::max(1, bgr.cols));
    cv::Mat thumbnail;
    if (scale < 1.0)
        cv::resize(bgr, thumbnail, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        thumbnail = bgr.clone();
    frames.emplace_back(frame, thumbnail);
}

bool ContactSheet::write(const std::string& path, std::string& error) const
{
    if (frames.empty())
    {
        error = "no frames for the contact sheet " + path;
        return false;
    }
    // Ten thumbnails give four columns and three rows.
    const int columns = std::min(4, static_cast<int>(frames.size()));
    const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    // The cell is the first thumbnail's size; the layout relies on every thumbnail having it.
    const cv::Size cell = frames.front().second.size();
    const int gap = 4;
    // The label strip is a tenth of the cell's height, at least 14 pixels, and the text scales
    // with it.
    const int label = std::max(14, cell.height / 10);
    cv::Mat sheet(rows * (cell.height + label + gap) + gap, columns * (cell.width + gap) + gap, CV_8UC3,
                  cv::Scalar(24, 24, 24));
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const int x = gap + static_cast<int>(i % static_cast<std::size_t>(columns)) * (cell.width + gap);
        const int y = gap + static_cast<int>(i / static_cast<std::size_t>(columns)) * (cell.height + label + gap);
        frames[i].second.copyTo(sheet(cv::Rect(x, y + label, cell.width, cell.height)));
        cv::putText(sheet, "frame " + std::to_string(frames[i].first), cv::Point(x + 2, y + label - 3),
                    cv::FONT_HERSHEY_SIMPLEX, std::max(0.3, label / 30.0), cv::Scalar(220, 220, 220), 1, cv::LINE_AA);
    }
    bool written = false;
    // imwrite reports failure either by returning false or by throwing cv::Exception; both end in
    // error.
    try
    {
        written = cv::imwrite(path, sheet);
    }
    catch (const cv::Exception& e)
    {
        error = "cannot write the contact sheet \"" + path + "\": " + e.err;
        return false;
    }
    if (!written)
        error = "cannot write the contact sheet \"" + path + "\"";
    return written;
}
