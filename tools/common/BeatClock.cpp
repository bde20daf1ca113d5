/*
 * Turns either a steady tempo or a list of beat times found in music into a beat position, a local
 * tempo and a bar phase for any time. setBeats numbers the found beats, counting missed ones, and
 * then places each one on a short fitted line. position interpolates between those placed times,
 * and barPhase builds on it; bpm fits a window of found times again. beatTimes and beatNumbers
 * always run in step, and fit reads foundTimes alongside beatNumbers.
 */
#include "BeatClock.h"

#include <algorithm>
#include <cmath>

void BeatClock::setTempo(double bpm, double firstBeat)
{
    // One beat is enough here: position extrapolates from it at period on both sides.
    beatTimes = {firstBeat};
    beatNumbers = {0.0};
    period = 60.0 / bpm;
}

bool BeatClock::setBeats(std::vector<double> times)
{
    // Sorting and dropping repeats keeps every interval positive, so no gap below is zero.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 2)
    {
        stop();
        return false;
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < times.size(); ++i)
        intervals.push_back(times[i] - times[i - 1]);
    // The middle interval (the upper one for an even count) stands for one beat, so a few missed
    // beats do not move it: times 0, 0.5, 1.5 and 2.0 give intervals 0.5, 1.0 and 0.5, and a
    // typical interval of 0.5.
    std::nth_element(intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2),
                     intervals.end());
    const double typical = intervals[intervals.size() / 2];
    foundTimes = std::move(times);
    beatNumbers = {0.0};
    // Each gap counts as its rounded number of typical beats, at least one, so the example's beats
    // are numbered 0, 1, 3 and 4.
    for (std::size_t i = 1; i < foundTimes.size(); ++i)
        beatNumbers.push_back(beatNumbers.back() +
                              std::max(1.0, std::round((foundTimes[i] - foundTimes[i - 1]) / typical)));
    period = fit(0, foundTimes.size() - 1).period;
    beatTimes.clear();
    for (std::size_t i = 0; i < foundTimes.size(); ++i)
    {
        std::size_t first = 0;
        std::size_t last = 0;
        // Four intervals are about two beats on each side, fewer on one side near the ends.
        around(i, 4, first, last);
        const Line line = fit(first, last);
        const double time = line.start + line.period * beatNumbers[i];
        // Two neighbouring lines may disagree a little; time only goes on.
        beatTimes.push_back(beatTimes.empty() ? time : std::max(time, beatTimes.back() + 1e-6));
    }
    return true;
}

void BeatClock::stop()
{
    foundTimes.clear();
    beatTimes.clear();
    beatNumbers.clear();
    period = 0.5;
}

BeatClock::Line BeatClock::fit(std::size_t first, std::size_t last) const
{
    const auto count = static_cast<double>(last - first + 1);
    double meanNumber = 0.0;
    double meanTime = 0.0;
    for (std::size_t i = first; i <= last; ++i)
    {
        meanNumber += beatNumbers[i] / count;
        meanTime += foundTimes[i] / count;
    }
    double covariance = 0.0;
    double spread = 0.0;
    for (std::size_t i = first; i <= last; ++i)
    {
        covariance += (beatNumbers[i] - meanNumber) * (foundTimes[i] - meanTime);
        spread += (beatNumbers[i] - meanNumber) * (beatNumbers[i] - meanNumber);
    }
    // Beat numbers strictly increase and around always yields at least two beats, so spread is
    // above zero; the slope is seconds per beat, and start is the intercept at beat 0.
    const double slope = covariance / spread;
    return {meanTime - slope * meanNumber, slope};
}

void BeatClock::around(std::size_t beat, std::size_t span, std::size_t& first, std::size_t& last) const
{
    const std::size_t lastBeat = foundTimes.size() - 1;
    first = beat >= span / 2 ? beat - span / 2 : 0;
    // The window is moved inward at the ends rather than cut: with ten beats and span 4, beat 0
    // gets 0..4, beat 5 gets 3..7 and beat 9 gets 5..9.
    first = std::min(first, lastBeat >= span ? lastBeat - span : 0);
    last = std::min(lastBeat, first + span);
}

double BeatClock::position(double seconds) const
{
    if (beatTimes.empty())
        return 0.0;
    if (seconds < beatTimes.front())
        return (seconds - beatTimes.front()) / period;
    if (seconds >= beatTimes.back())
        return beatNumbers.back() + (seconds - beatTimes.back()) / period;
    // For a time inside the placed beats, this is the first beat later than it, from 1 to size-1:
    // with beats at 0 s (number 0) and 1 s (number 2), a time of 0.25 s gives 0.5.
    const auto next =
        static_cast<std::size_t>(std::upper_bound(beatTimes.begin(), beatTimes.end(), seconds) - beatTimes.begin());
    const std::size_t beat = next - 1;
    return beatNumbers[beat] +
           (beatNumbers[next] - beatNumbers[beat]) * (seconds - beatTimes[beat]) / (beatTimes[next] - beatTimes[beat]);
}

float BeatClock::bpm(double seconds) const
{
    if (foundTimes.size() < 2)
        return static_cast<float>(tempo());
    const auto after = std::upper_bound(beatTimes.begin(), beatTimes.end(), seconds) - beatTimes.begin();
    // A time before the first beat uses the window at beat 0.
    const std::size_t beat = after > 0 ? static_cast<std::size_t>(after) - 1 : 0;
    std::size_t first = 0;
    std::size_t last = 0;
    around(beat, 8, first, last);
    return static_cast<float>(60.0 / fit(first, last).period);
}

float BeatClock::barPhase(double seconds) const
{
    // floor keeps negative positions in [0, 1) too: position -1 is -0.25 bars, which gives phase
    // 0.75.
    const double bars = position(seconds) / beatsPerBar;
    const auto phase = static_cast<float>(bars - std::floor(bars));
    // A value a hair below 1 can round up to 1 as a float.
    return phase < 1.0f ? phase : 0.0f;
}
