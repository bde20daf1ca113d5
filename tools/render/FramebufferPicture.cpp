#include "FramebufferPicture.h"

#include <opencv2/imgproc.hpp>

cv::Mat readFramebufferPicture(const HostFramebuffer& framebuffer, int width, int height)
{
    cv::Mat rgba(height, width, CV_8UC4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.framebuffer());
    // Rows of the picture are packed; GL's default would pad them to 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    cv::flip(bgr, bgr, 0);
    return bgr;
}
