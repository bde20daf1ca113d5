// A source drawn as a scene draws it, with OBS's default blending over
// transparent black, into a target of the test's own, and read back: BGRA,
// top row first, premultiplied as OBS composes.
#pragma once

#include <obs.h>

#include <opencv2/core.hpp>

class SourceSnapshot
{
public:
    // Enters OBS's graphics context itself.
    static cv::Mat take(obs_source_t* source, int width, int height);
};
