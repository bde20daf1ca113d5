// A grid of evenly spaced frames of a render, each labelled with its frame
// number, written as one picture at the end.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

class ContactSheet
{
public:
    // Chooses up to wanted frames of 0..totalFrames-1, first and last included.
    void plan(int totalFrames, int wanted);
    bool wants(int frame) const;
    void add(int frame, const cv::Mat& bgr);
    int size() const { return static_cast<int>(frames.size()); }
    // False with error set when the picture cannot be written.
    bool write(const std::string& path, std::string& error) const;

private:
    std::vector<int> chosen;
    std::vector<std::pair<int, cv::Mat>> frames;
};
