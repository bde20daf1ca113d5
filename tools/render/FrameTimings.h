// Durations of the module's frame calls, for the closing summary.
#pragma once

#include <vector>

class FrameTimings
{
public:
    void add(double milliseconds) { samples.push_back(milliseconds); }
    int count() const { return static_cast<int>(samples.size()); }
    double median() const { return percentile(50.0); }
    // Nearest-rank percentile; 0 without samples.
    double percentile(double percent) const;

private:
    std::vector<double> samples;
};
