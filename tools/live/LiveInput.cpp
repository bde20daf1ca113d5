/*
 * Wraps either a camera or an InputSource. Whether the camera is open decides which one every
 * query and next use, so an opened camera takes precedence over a file or the demo.
 */
#include "LiveInput.h"

bool LiveInput::openCamera(int index, std::string& error)
{
    // Opens through the V4L2 backend and reads a first picture, so a camera that opens but
    // delivers nothing fails here; that picture also gives the size.
    if (!camera.open(index, cv::CAP_V4L2) || !camera.isOpened())
    {
        error = "cannot open camera " + std::to_string(index);
        return false;
    }
    cv::Mat first;
    if (!camera.read(first) || first.empty())
    {
        camera.release();
        error = "camera " + std::to_string(index) + " gives no picture";
        return false;
    }
    cameraIndex = index;
    cameraSize = first.size();
    return true;
}

bool LiveInput::openFile(const std::string& path, std::string& error)
{
    return source.open(path, error);
}

void LiveInput::openDemo(int width, int height)
{
    source.openDemo(width, height);
}

cv::Size LiveInput::size() const
{
    return camera.isOpened() ? cameraSize : source.size();
}

double LiveInput::rate() const
{
    if (camera.isOpened())
    {
        const double fps = camera.get(cv::CAP_PROP_FPS);
        // A rate the camera reports outside (0, 240] counts as unknown and gives 30.
        return fps > 0.0 && fps <= 240.0 ? fps : 30.0;
    }
    return source.rate() > 0.0 ? source.rate() : 30.0;
}

std::string LiveInput::describe() const
{
    return camera.isOpened() ? "camera " + std::to_string(cameraIndex) : source.describe();
}

bool LiveInput::next(cv::Mat& out, std::string& error)
{
    if (camera.isOpened())
    {
        if (!camera.read(out) || out.empty())
        {
            error = "camera " + std::to_string(cameraIndex) + " stopped giving pictures";
            return false;
        }
        return true;
    }
    // The source gets frame numbers counting up from 0, one per call.
    return source.frame(frameNumber++, out, error);
}
