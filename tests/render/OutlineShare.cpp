/*
 * Finds the edges of picture with Canny and widens them with a 15-pixel ellipse. It then marks
 * pixels whose grey difference between bare and withParticles exceeds 24, and returns the marked
 * share near edges, or 0 when none changed.
 */
#include "OutlineShare.h"

#include <opencv2/imgproc.hpp>

double shareOnOutlines(const cv::Mat& picture, const cv::Mat& bare, const cv::Mat& withParticles)
{
    cv::Mat grey, edges, nearEdges, difference, changed;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    cv::Canny(grey, edges, 40, 120);
    cv::dilate(edges, nearEdges, cv::getStructuringElement(cv::MORPH_ELLIPSE, {15, 15}));
    cv::absdiff(bare, withParticles, difference);
    cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
    cv::threshold(difference, changed, 24, 255, cv::THRESH_BINARY);
    const double all = cv::countNonZero(changed);
    cv::Mat onOutlines;
    cv::bitwise_and(changed, nearEdges, onOutlines);
    return all > 0 ? cv::countNonZero(onOutlines) / all : 0.0;
}
