// The threads this process runs, counted by the system: a module must leave
// none behind when it is unloaded.
#pragma once

class ProcessThreads
{
public:
    // The number of threads now, or -1 if the system cannot say.
    static int count();
};
