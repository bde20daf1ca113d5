// The status line under the picture: frames per second and the time the
// effect takes a frame (code 17, median over the last second), or the last
// failure.
#pragma once

#include <deque>
#include <string>

class StatusLine
{
public:
    // One frame shown at time seconds; milliseconds is its code 17 time, or
    // negative when no frame was processed (paused).
    void frame(double seconds, double milliseconds);
    void failure(const std::string& message) { lastFailure = message; }
    void clearFailure() { lastFailure.clear(); }
    const std::string& failureText() const { return lastFailure; }

    double framesPerSecond() const;
    double medianMilliseconds() const;
    std::string text() const;

private:
    struct Sample
    {
        double seconds;
        double milliseconds;
    };
    std::deque<Sample> samples;
    std::string lastFailure;
};
