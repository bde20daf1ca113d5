// Which of OpenCV's video back ends the renderer reads and writes videos
// through. On Linux it is FFmpeg (H.264, MPEG-4, any container); the Windows
// build carries no FFmpeg and uses OpenCV's own Motion-JPEG AVI reader and
// writer instead, so videos there are .avi files.
#pragma once

#include <opencv2/videoio.hpp>

#if defined(_WIN32)
constexpr int videoBackend = cv::CAP_OPENCV_MJPEG;
#else
constexpr int videoBackend = cv::CAP_FFMPEG;
#endif
