/*
 * Records the live window into a VideoEncoder: readWindow grabs the drawn window as top-row-first
 * BGR, and add appends it, dropping any frame the encoder refuses.
 */
#include "FrameRecorder.h"

#include <epoxy/gl.h>
#include <opencv2/imgproc.hpp>

bool FrameRecorder::open(const std::string& path, cv::Size size, double fps, std::string& error)
{
    return video.open(path, size, fps, error);
}

cv::Mat FrameRecorder::readWindow(int width, int height)
{
    cv::Mat rgba(height, width, CV_8UC4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The back buffer holds the frame only after drawing and before the swap, so this must run
    // between them.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    // GL returns the bottom row first; the flip gives the top-first order write expects.
    cv::flip(bgr, bgr, 0);
    return bgr;
}

void FrameRecorder::add(const cv::Mat& picture)
{
    // A frame the encoder refuses is left out; the recording goes on.
    std::string error;
    video.write(picture, error);
}

void FrameRecorder::close()
{
    video.close();
}
