// Binary PPM (P6, 8-bit) pictures: the one image format a probe needs where
// no image library may be linked in. Pictures are 8-bit BGR, top row first,
// as the host library hands them to an effect.
#pragma once

#include <opencv2/core.hpp>

#include <string>

class PpmPicture
{
public:
    // An empty matrix with error set when the file is missing or is no
    // 8-bit P6 picture.
    static cv::Mat read(const std::string& path, std::string& error);
    static bool write(const std::string& path, const cv::Mat& bgr);
};
