// Which of OpenCV's video back ends the renderer reads and writes videos
// through. On Linux it is FFmpeg (H.264, MPEG-4, any container); the Windows
// build carries no FFmpeg and uses OpenCV's own Motion-JPEG AVI reader and
// writer instead, so videos there are .avi files.
#pragma once

#include <opencv2/videoio.hpp>

#include <initializer_list>
#include <string>

#if defined(_WIN32)
constexpr int videoBackend = cv::CAP_OPENCV_MJPEG;
// The video containers this build writes, as file name extensions.
inline constexpr std::initializer_list<const char*> videoExtensions = {".avi"};
// Containers another build writes: named in a refusal, not offered.
inline constexpr std::initializer_list<const char*> otherVideoExtensions = {".mp4", ".m4v", ".mov", ".mkv"};
#else
constexpr int videoBackend = cv::CAP_FFMPEG;
inline constexpr std::initializer_list<const char*> videoExtensions = {".mp4", ".m4v", ".mov", ".mkv", ".avi"};
inline constexpr std::initializer_list<const char*> otherVideoExtensions = {};
#endif

// "out.mp4/.mov/..." as help and messages list them.
inline std::string videoExtensionList(const char* separator)
{
    std::string text;
    for (const char* ext : videoExtensions)
        text += (text.empty() ? "" : separator) + std::string(ext);
    return text;
}
