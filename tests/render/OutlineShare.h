// How well a swarm sits on the outlines of the picture it flies over, from
// two frames a host wrote: one without particles and one with them.
#pragma once

#include <opencv2/core.hpp>

// Of the pixels where withParticles differs from bare, the share within a
// few pixels of an outline of picture (BGR frames of one size).
double shareOnOutlines(const cv::Mat& picture, const cv::Mat& bare, const cv::Mat& withParticles);
