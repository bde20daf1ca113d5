#include "StartedThreads.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <filesystem>

namespace
{
bool isRuntime(const std::string& file)
{
    const std::string name = std::filesystem::path(file).filename().string();
    for (const char* runtime : {"libc.so", "libstdc++.so", "libpthread.so", "libgcc_s.so", "ld-linux"})
        if (name.rfind(runtime, 0) == 0)
            return true;
    return false;
}

struct Start
{
    void* (*routine)(void*);
    void* argument;
    std::string starter;
};

pthread_key_t endingKey()
{
    // The key's value is set in each thread the hook starts; its destructor
    // runs as that thread ends, however it ends.
    static const pthread_key_t key = []
    {
        pthread_key_t made{};
        pthread_key_create(&made,
                           [](void* start)
                           {
                               StartedThreads::get().ended(start);
                               delete static_cast<Start*>(start);
                           });
        return made;
    }();
    return key;
}

void* startNoted(void* start)
{
    pthread_setspecific(endingKey(), start);
    const Start* noted = static_cast<const Start*>(start);
    return noted->routine(noted->argument);
}

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
} // namespace

// A sanitizer's hook, where the program has one, keeps its watch on threads.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                     void* (*routine)(void*), void* argument)
{
    static const Create system = __interceptor_pthread_create != nullptr
                                     ? __interceptor_pthread_create
                                     : reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    endingKey();
    // Noted before it starts, so that it counts as soon as the call
    // returns; its own ending takes it off again.
    auto* start = new Start{routine, argument, StartedThreads::starter(__builtin_return_address(0))};
    StartedThreads& all = StartedThreads::get();
    all.started(start, start->starter);
    const int answer = system(thread, attr, startNoted, start);
    if (answer != 0)
    {
        all.ended(start);
        delete start;
    }
    return answer;
}

StartedThreads& StartedThreads::get()
{
    // Never destroyed: threads may end while the process exits.
    static StartedThreads* const all = new StartedThreads;
    return *all;
}

int StartedThreads::startedBy(const std::string& path)
{
    std::map<const void*, std::string> now;
    {
        const std::lock_guard<std::mutex> lock(guard);
        now = starters;
    }
    int count = 0;
    std::error_code error;
    for (const auto& [thread, file] : now)
        count += !file.empty() && std::filesystem::equivalent(file, path, error) ? 1 : 0;
    return count;
}

void StartedThreads::started(const void* thread, const std::string& starter)
{
    const std::lock_guard<std::mutex> lock(guard);
    starters[thread] = starter;
}

void StartedThreads::ended(const void* thread)
{
    const std::lock_guard<std::mutex> lock(guard);
    starters.erase(thread);
}

std::string StartedThreads::starter(const void* hookCaller)
{
    void* frames[32];
    int depth = backtrace(frames, 32);
    // The walk starts at the hook's caller, found by its return address: how
    // many frames lie above it depends on the build (a sanitizer intercepts
    // backtrace itself, which adds one). Where the walk misses it, the
    // caller alone is all that is known.
    int first = 0;
    while (first < depth && frames[first] != hookCaller)
        ++first;
    if (first == depth)
    {
        frames[0] = const_cast<void*>(hookCaller);
        first = 0;
        depth = 1;
    }
    for (int i = first; i < depth; ++i)
    {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr)
            return {};
        if (!isRuntime(info.dli_fname))
            return info.dli_fname;
    }
    return {};
}
