// A source of the tests' own making: a picture the test hands it (BGRA with
// straight alpha, top row first, as OpenCV holds it), drawn the way OBS
// draws a plain texture (its default effect, the caller's blending). Its
// size follows the picture, zero included; a new picture takes effect on
// the next draw.
#pragma once

#include <obs.h>

#include <opencv2/core.hpp>

#include <string>

class TestPictureSource
{
public:
    static constexpr const char* id = "skeinfly_test_picture";

    // Once, after obs_startup.
    static void registerType();
    // A new private source showing picture (the caller owns the reference).
    static obs_source_t* create(const std::string& name, const cv::Mat& bgra);
    static void show(obs_source_t* source, const cv::Mat& bgra);
};
