#include "FrameRecorder.h"

#include <epoxy/gl.h>
#include <opencv2/imgproc.hpp>

bool FrameRecorder::open(const std::string& path, cv::Size size, double fps, std::string& error)
{
    // Video encoders want even sizes.
    videoSize = cv::Size(size.width & ~1, size.height & ~1);
    const int fourcc = cv::VideoWriter::fourcc('m', 'p', '4', 'v');
    if (videoSize.width < 2 || videoSize.height < 2 || !writer.open(path, fourcc, fps, videoSize))
    {
        error = "cannot write the recording " + path;
        return false;
    }
    return true;
}

cv::Mat FrameRecorder::readWindow(int width, int height)
{
    cv::Mat rgba(height, width, CV_8UC4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    cv::flip(bgr, bgr, 0);
    return bgr;
}

void FrameRecorder::add(const cv::Mat& picture)
{
    if (!writer.isOpened() || picture.cols < videoSize.width || picture.rows < videoSize.height)
        return;
    // An odd last column or row is left out rather than the picture scaled.
    writer.write(picture(cv::Rect(cv::Point(0, 0), videoSize)));
    ++count;
}

void FrameRecorder::close()
{
    writer.release();
}
