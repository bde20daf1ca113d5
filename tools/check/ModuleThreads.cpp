#include "ModuleThreads.h"

#ifdef _WIN32
#include "ProcessThreads.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

void ModuleThreads::begin()
{
    // The host's own libraries' worker threads start before the count, so
    // that they are not taken for the module's: a module that uses a library
    // the host has loaded too (OpenCV's worker pool) shares its threads.
    cv::parallel_for_(cv::Range(0, 64),
                      [](const cv::Range&) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    countBefore = ProcessThreads::count();
}

int ModuleThreads::running(const std::string&) const
{
    // Threads that are ending may take a moment to go.
    int now = ProcessThreads::count();
    for (int wait = 0; wait < 50 && now > countBefore; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        now = ProcessThreads::count();
    }
    return std::max(0, now - countBefore);
}
#else
#include "StartedThreads.h"

void ModuleThreads::begin()
{
    // Every thread is noted as it starts: there is no moment to wait for.
    StartedThreads::get();
}

int ModuleThreads::running(const std::string& path) const
{
    return StartedThreads::get().startedBy(path);
}
#endif
