// Threads are put down to the code that started them: this program's own
// (std::thread, through libstdc++) for as long as they run, and a worker
// pool started inside a library for the library, however late it starts.
// The checker's instances row blames a module only for threads of its own.
#include "StartedThreads.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace
{
const std::string self = "/proc/self/exe";

// The file of the loaded library whose name starts with name, from the
// process's map.
std::string loadedLibrary(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find("/" + name + ".so", slash) != std::string::npos)
            return line.substr(slash);
    }
    return {};
}

TEST(StartedThreads, AThreadOfThisProgramCountsForItUntilItEnds)
{
    StartedThreads& threads = StartedThreads::get();
    const int before = threads.startedBy(self);
    std::promise<void> release;
    std::thread worker([ending = release.get_future()] { ending.wait(); });
    EXPECT_EQ(threads.startedBy(self), before + 1);
    release.set_value();
    worker.join();
    EXPECT_EQ(threads.startedBy(self), before);
}

TEST(StartedThreads, ALibrarysWorkerPoolCountsForTheLibraryNotForItsCaller)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: the library starts no workers";
    StartedThreads& threads = StartedThreads::get();
    const int before = threads.startedBy(self);
    // OpenCV's pool (TBB's workers) starts with the first parallel call.
    cv::parallel_for_(cv::Range(0, 1024), [](const cv::Range&) { cv::theRNG().next(); });
    const std::string pool = loadedLibrary("libtbb");
    ASSERT_FALSE(pool.empty()) << "OpenCV runs its pool without TBB here";
    EXPECT_GT(threads.startedBy(pool), 0);
    EXPECT_EQ(threads.startedBy(self), before);
}
} // namespace
