// The threads a module started that are still running, for the check that
// it leaves none behind when it is unloaded. A worker pool that a library
// such as TBB or Mesa's shader cache starts while the module calls it belongs
// to that library and may outlive the module: counting every thread of the
// process would blame the module whenever such a pool grows during the row.
// On Linux each thread is put down to the code that started it
// (StartedThreads). On Windows the threads of the process are counted
// instead: the host's library pools are started before the count and ending
// threads are given a moment to go.
#pragma once

#include <string>

class ModuleThreads
{
public:
    // Before the module's first instance.
    void begin();
    // The threads started by the module at path (loaded or not) that have
    // not ended.
    int running(const std::string& path) const;

private:
    // Windows: the threads of the process before the module's.
    [[maybe_unused]] int countBefore = 0;
};
