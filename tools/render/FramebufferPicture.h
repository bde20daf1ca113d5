// What a host framebuffer holds, as a picture the OpenCV side writes:
// BGR, top row first. Shared by the offline renderer and the live host.
#pragma once

#include "HostFramebuffer.h"

#include <opencv2/core.hpp>

// Reads width x height pixels from the framebuffer (context current);
// leaves the read framebuffer binding at 0.
cv::Mat readFramebufferPicture(const HostFramebuffer& framebuffer, int width, int height);
