// A source drawn as a scene draws it, with OBS's default blending over
// transparent black, into a target of the test's own in OBS's canvas format
// (sRGB, so that sRGB-aware sources encode what they write), and read back
// as bytes: BGRA, top row first, premultiplied as OBS composes.
#pragma once

#include <obs.h>

#include <opencv2/core.hpp>

class SourceSnapshot
{
public:
    // A target of width x height (enters OBS's graphics context itself).
    SourceSnapshot(int width, int height);
    ~SourceSnapshot();
    SourceSnapshot(const SourceSnapshot&) = delete;
    SourceSnapshot& operator=(const SourceSnapshot&) = delete;

    // Draws the source into the target, cleared first.
    void draw(obs_source_t* source);
    // What the last draw left, read back.
    cv::Mat read();

    // Both at once.
    static cv::Mat take(obs_source_t* source, int width, int height);

private:
    int width;
    int height;
    gs_texrender_t* target = nullptr;
    gs_stagesurf_t* stage = nullptr;
};
