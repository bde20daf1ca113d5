// The host's tempo and bar position at any time of a render, as code 38
// hands them to an effect: from a tempo the user gives (a beat at a given
// time and every 60/bpm seconds after) or from the beat times found in the
// music. A bar is four beats (4/4, what hosts assume); the first beat begins
// a bar. A beat the tracker missed still counts (a gap of about two beats is
// two beats), so the bars stay in step. A tracker places beats a few
// milliseconds early or late; each beat is set on a line fitted through it
// and two neighbours on each side, so the clock runs steadily and still
// follows a change of tempo. Between beats the position moves evenly; before the first and
// after the last it goes on at the music's tempo. Nothing here reads a clock.
#pragma once

#include <vector>

class BeatClock
{
public:
    static constexpr int beatsPerBar = 4;

    // A steady tempo with a beat at firstBeat seconds.
    void setTempo(double bpm, double firstBeat = 0.0);
    // Beats found in the music, in seconds. False (and the clock stopped)
    // with fewer than two distinct times.
    bool setBeats(std::vector<double> times);
    void stop();
    bool running() const { return !beatTimes.empty(); }

    // The tempo over the whole music: the least-squares fit of the beat
    // times to their beat numbers.
    double tempo() const { return 60.0 / period; }
    // Beats since the first beat (negative before it).
    double position(double seconds) const;
    // The tempo around that time: the same fit over the nearest eight beat
    // intervals.
    float bpm(double seconds) const;
    // Where that time lies in its bar, in [0, 1).
    float barPhase(double seconds) const;

private:
    struct Line
    {
        double start; // the time of beat number 0
        double period;
    };
    // The least-squares line through beats first .. last of the found
    // times.
    Line fit(std::size_t first, std::size_t last) const;
    // span intervals around beat, fewer when there are fewer beats.
    void around(std::size_t beat, std::size_t span, std::size_t& first, std::size_t& last) const;

    std::vector<double> foundTimes;
    std::vector<double> beatTimes; // on the fitted lines; one beat for a steady tempo
    std::vector<double> beatNumbers;
    double period = 0.5; // seconds per beat
};
