// What a host pays for the module before its first picture: dlopen of the
// file, and the host thread's CPU time in the first frame (code 17, which
// compiles the shaders and binds the module's imports on first use), for the
// module linked against the system's shared libraries and for the portable
// one that carries them. Each run is a fresh process, as when a host starts:
// this program starts itself once per iteration. It carries its own host
// library, OpenCV and GL loader (linked like the portable module), so that
// the system module's libraries are loaded by its dlopen, as in a host that
// does not use them itself.
#include "EffectInstance.h"
#include "HeadlessGLContext.h"
#include "HostedModule.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* childFlag = "--one-load";
std::string self;

double secondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// In the child: the context first (a host has its GL up before it loads a
// plug-in), then dlopen, the host's set-up and the first frame. Prints
// "dlopen-seconds instantiate-cpu-seconds first-frame-cpu-seconds".
int measureOnce(const char* path)
{
    HeadlessGLContext context;
    if (!context.create(3, 3))
        return std::fprintf(stderr, "no GL context: %s\n", context.error().c_str()), 1;
    const double beforeOpen = secondsOf(CLOCK_MONOTONIC);
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    const double openSeconds = secondsOf(CLOCK_MONOTONIC) - beforeOpen;
    if (handle == nullptr)
        return std::fprintf(stderr, "%s\n", dlerror()), 1;

    HostedModule module;
    std::string error;
    if (!module.open(path, error))
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    const cv::Size size(640, 360);
    cv::Mat picture(size, CV_8UC3, cv::Scalar(30, 30, 30));
    picture(cv::Rect(200, 90, 240, 180)).setTo(cv::Scalar(220, 220, 220));
    EffectInstance effect(module, "ModuleLoadBench", "1");
    const double beforeStart = secondsOf(CLOCK_THREAD_CPUTIME_ID);
    if (effect.start(size, size, false, error) != EffectInstance::Start::ok)
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    const double startSeconds = secondsOf(CLOCK_THREAD_CPUTIME_ID) - beforeStart;
    effect.upload(picture);
    const double beforeFrame = secondsOf(CLOCK_THREAD_CPUTIME_ID);
    const FFUInt32 answer = effect.processFrame();
    const double frameSeconds = secondsOf(CLOCK_THREAD_CPUTIME_ID) - beforeFrame;
    if (answer != FF_SUCCESS)
        return std::fprintf(stderr, "code 17 failed\n"), 1;
    effect.stop();
    module.close();
    dlclose(handle);
    std::printf("%.9f %.9f %.9f\n", openSeconds, startSeconds, frameSeconds);
    return 0;
}

// One child run; false with the reason in error when it failed.
bool runChild(const char* path, double (&figures)[3], std::string& error)
{
    int fds[2];
    if (pipe(fds) != 0)
        return error = "pipe failed", false;
    const pid_t child = fork();
    if (child < 0)
        return error = "fork failed", false;
    if (child == 0)
    {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(self.c_str(), self.c_str(), childFlag, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char text[256] = {};
    std::size_t length = 0;
    ssize_t got = 0;
    while (length < sizeof text - 1 && (got = read(fds[0], text + length, sizeof text - 1 - length)) > 0)
        length += static_cast<std::size_t>(got);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text, "%lf %lf %lf", &figures[0], &figures[1], &figures[2]) != 3)
        return error = std::string("the measuring process failed for ") + path, false;
    return true;
}

// The iteration's time is dlopen's; the counters are the averages of the
// host thread's CPU time in the set-up and the first frame.
void BM_ColdLoad(benchmark::State& state, const char* path)
{
    double startSum = 0.0;
    double frameSum = 0.0;
    for (auto _ : state)
    {
        double figures[3] = {};
        std::string error;
        if (!runChild(path, figures, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(figures[0]);
        startSum += figures[1];
        frameSum += figures[2];
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["instantiate_cpu_ms"] = 1e3 * startSum / runs;
    state.counters["first_frame_cpu_ms"] = 1e3 * frameSum / runs;
}

BENCHMARK_CAPTURE(BM_ColdLoad, system_libraries, SKEINFLY_SYSTEM_MODULE_PATH)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ColdLoad, portable, SKEINFLY_MODULE_PATH)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], childFlag) == 0)
        return measureOnce(argv[2]);
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    self = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
