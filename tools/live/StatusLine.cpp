/*
 * Keeps a sliding one-second window of frame samples and turns it into the status text: frame()
 * appends and trims, the two statistics read only that window, and text() joins them with the last
 * failure.
 */
#include "StatusLine.h"

#include <algorithm>
#include <cstdio>
#include <vector>

void StatusLine::frame(double seconds, double milliseconds)
{
    samples.push_back({seconds, milliseconds});
    // Drops samples older than one second before the newest one, e.g. with a frame at 10.5, a
    // sample at 9.4 goes and one at 9.6 stays.
    while (!samples.empty() && samples.front().seconds < seconds - 1.0)
        samples.pop_front();
}

double StatusLine::framesPerSecond() const
{
    if (samples.size() < 2)
        return 0.0;
    const double span = samples.back().seconds - samples.front().seconds;
    // N samples bound N-1 intervals, so 31 samples spanning 0.5 s give 60 fps.
    return span > 0.0 ? static_cast<double>(samples.size() - 1) / span : 0.0;
}

double StatusLine::medianMilliseconds() const
{
    std::vector<double> times;
    for (const auto& s : samples)
        if (s.milliseconds >= 0.0)
            times.push_back(s.milliseconds);
    if (times.empty())
        return 0.0;
    // Only non-negative times are counted, so paused frames do not pull the median down; with four
    // times, index 2 is chosen.
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

std::string StatusLine::text() const
{
    char line[128];
    std::snprintf(line, sizeof line, "%.1f fps, the effect %.2f ms a frame (median of the last second)",
                  framesPerSecond(), medianMilliseconds());
    return lastFailure.empty() ? std::string(line) : std::string(line) + " | " + lastFailure;
}
