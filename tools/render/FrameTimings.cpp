/*
 * Nearest-rank percentile over a sorted copy: of 10 samples, 90 picks rank 9, the ninth smallest.
 */
#include "FrameTimings.h"

#include <algorithm>
#include <cmath>

double FrameTimings::percentile(double percent) const
{
    if (samples.empty())
        return 0.0;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}
