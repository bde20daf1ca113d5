// A source of the tests' own making: a picture the test hands it (BGRA with
// straight alpha, top row first, as OpenCV holds it), drawn the way OBS
// draws a plain texture (its default effect, the caller's blending). Its
// size follows the picture, zero included; a new picture takes effect on
// the next draw. The sRGB-aware kind draws as OBS's picture source does: its
// texture decoded from sRGB and what it writes encoded again.
#pragma once

#include <obs.h>

#include <opencv2/core.hpp>

#include <string>

class TestPictureSource
{
public:
    static constexpr const char* id = "skeinfly_test_picture";
    static constexpr const char* srgbAwareId = "skeinfly_test_picture_srgb";

    // Both kinds, once, after obs_startup.
    static void registerTypes();
    // A new private source showing picture (the caller owns the reference).
    static obs_source_t* create(const std::string& name, const cv::Mat& bgra, bool srgbAware = false);
    static void show(obs_source_t* source, const cv::Mat& bgra);
};
