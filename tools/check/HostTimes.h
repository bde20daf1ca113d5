// The times real hosts send with code 20: none at all, milliseconds where
// seconds are meant, a clock that runs backwards, NaN and infinities. The
// checker's time row sends each; Skeinfly's host-behaviour tests fly the
// swarm through the same ones.
#pragma once

#include <limits>
#include <vector>

struct HostTime
{
    const char* name;
    // False: no code 20 at all.
    bool sent;
    // The time sent before frame f.
    double (*at)(int frame);
};

inline const std::vector<HostTime>& hostTimes()
{
    static const std::vector<HostTime> times = {
        {"never sent", false, nullptr},
        {"milliseconds", true, [](int f) { return 1000.0 + 1000.0 * f / 60.0; }},
        {"running backwards", true, [](int f) { return 100.0 - f / 60.0; }},
        {"NaN", true, [](int) { return std::numeric_limits<double>::quiet_NaN(); }},
        {"infinity", true, [](int f) { return f % 2 == 0 ? std::numeric_limits<double>::infinity() : -1e308; }},
    };
    return times;
}
