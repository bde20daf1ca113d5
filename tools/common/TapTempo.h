// A tempo tapped on a key: the mean interval of the latest taps (up to
// eight) sets the beats a minute, and the latest tap is a beat. A pause of
// more than two seconds starts a new count, so a performer can tap again
// whenever the music changes.
#pragma once

#include <deque>

class TapTempo
{
public:
    static constexpr int remembered = 8;
    static constexpr double restartAfter = 2.0;

    // A tap at seconds on the caller's clock (which only goes forward).
    void tap(double seconds);
    // Two taps or more since the count began.
    bool ready() const { return taps.size() >= 2; }
    double bpm() const;
    double lastTap() const { return taps.empty() ? 0.0 : taps.back(); }

private:
    std::deque<double> taps;
};
