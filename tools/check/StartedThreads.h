// Every thread of the process started through pthread_create that has not
// ended yet, with the file of the code that asked for it: the first caller
// outside the C and C++ runtimes (std::thread starts its threads through
// libstdc++), so that a thread is put down to the module or to the library
// that started it.
//
// The program defines pthread_create itself and hands each call on to the
// system's, or to a sanitizer's hook where the program has one: the threads
// started by a module that the program loads, and by the libraries it
// calls, all pass through it. Linux only.
#pragma once

#include <map>
#include <mutex>
#include <string>

class StartedThreads
{
public:
    static StartedThreads& get();
    // How many of the running threads the code of the file at path started.
    int startedBy(const std::string& path);

    // For the hook: a thread (named by any address unique to it) starts and
    // ends.
    void started(const void* thread, const std::string& starter);
    void ended(const void* thread);
    // The file that asks for a thread now, called from the hook with the
    // address the hook returns to.
    static std::string starter(const void* hookCaller);

private:
    StartedThreads() = default;

    std::mutex guard;
    std::map<const void*, std::string> starters;
};
