/*
 * Reads and writes binary PPM pictures, turning the file's RGB byte order into BGR and back. read
 * checks the magic bytes, takes width, height and maximum through readNumber, which skips white
 * space and # comments, then rejects sizes and depths it does not handle and reads all the samples
 * in one call. write puts out a minimal header followed by the rows.
 */
#include "PpmPicture.h"

#include <opencv2/imgproc.hpp>

#include <cctype>
#include <fstream>

namespace
{
// The next header number; comments (# to the end of the line) and white
// space before it are skipped.
bool readNumber(std::istream& in, int& value)
{
    for (;;)
    {
        const int c = in.peek();
        if (c == '#')
        {
            std::string comment;
            // getline also takes the line's newline, so the loop goes on at the next line.
            std::getline(in, comment);
        }
        else if (c != EOF && std::isspace(c))
            in.get();
        else
            break;
    }
    // >> fails on anything but a number, and the caller reports that as no P6 picture.
    return static_cast<bool>(in >> value);
}
} // namespace

cv::Mat PpmPicture::read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot open";
        return {};
    }
    char magic[2] = {};
    in.read(magic, 2);
    int width = 0, height = 0, maximum = 0;
    if (!in || magic[0] != 'P' || magic[1] != '6' || !readNumber(in, width) || !readNumber(in, height) ||
        !readNumber(in, maximum))
    {
        error = path + ": not a binary PPM (P6) picture";
        return {};
    }
    // A maximum of 255 means one byte per sample; the cap keeps width times height times 3 within
    // a single read.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || maximum != 255)
    {
        error = path + ": only 8-bit pictures up to 16384 pixels a side are read";
        return {};
    }
    // readNumber stops right before this byte, so without skipping it every sample would be read
    // one byte off.
    in.get(); // the one white-space byte before the samples
    cv::Mat rgb(height, width, CV_8UC3);
    // A newly allocated Mat is continuous, so its rows can be filled in one read.
    in.read(reinterpret_cast<char*>(rgb.data), static_cast<std::streamsize>(rgb.total() * rgb.elemSize()));
    if (!in)
    {
        error = path + ": the picture is cut short";
        return {};
    }
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

bool PpmPicture::write(const std::string& path, const cv::Mat& bgr)
{
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << rgb.cols << ' ' << rgb.rows << "\n255\n";
    // Each row is cols * 3 bytes, the size of three 8-bit channels.
    for (int row = 0; row < rgb.rows; ++row)
        out.write(reinterpret_cast<const char*>(rgb.ptr(row)), static_cast<std::streamsize>(rgb.cols * 3));
    return static_cast<bool>(out);
}
