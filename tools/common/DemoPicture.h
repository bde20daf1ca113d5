// The built-in input of --demo: bright shapes and lettering with clear
// outlines on a dark ground, drawn in code so that no picture file is needed.
#pragma once

#include <opencv2/core.hpp>

class DemoPicture
{
public:
    // An 8-bit BGR picture of the given size, top row first.
    static cv::Mat make(int width, int height);
};
