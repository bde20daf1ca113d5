/*
 * Keeps the latest taps in a deque, trimmed to remembered, and derives beats a minute from the
 * span they cover.
 */
#include "TapTempo.h"

void TapTempo::tap(double seconds)
{
    // The negated test also restarts on a tap no later than the last one.
    if (!taps.empty() && !(seconds - taps.back() <= restartAfter && seconds > taps.back()))
        taps.clear();
    taps.push_back(seconds);
    if (taps.size() > static_cast<std::size_t>(remembered))
        taps.pop_front();
}

double TapTempo::bpm() const
{
    if (!ready())
        return 0.0;
    // n taps span n-1 intervals: taps at 0, 0.5, 1.0 and 1.5 give 60*3/1.5 = 120.
    return 60.0 * static_cast<double>(taps.size() - 1) / (taps.back() - taps.front());
}
