// Counts the GL calls that make the calling thread wait for the GPU on a real
// driver, while it lives: a pixel read into client memory, glFinish, a client
// wait on a fence with a timeout, and a map or read of a pixel pack buffer
// before a fence placed after the buffer's last write was seen signalled. It
// also keeps the fences alive, so a check can see that none is left behind.
//
// llvmpipe finishes all queued work on any read-back, so its wall times do
// not show a wait that a GPU driver would make; these counts do.
//
// It swaps libepoxy's dispatch pointers, which every user of libepoxy in the
// process shares, a module loaded with dlopen included. Linux only (the
// Windows module carries its own static loader); one counter at a time, on
// the thread that owns the current context.
#pragma once

#include <cstddef>

class GLWaitCounter
{
public:
    struct Counts
    {
        int clientReads = 0;
        int finishes = 0;
        int timedWaits = 0;
        int earlyMaps = 0;

        int total() const { return clientReads + finishes + timedWaits + earlyMaps; }
    };

    // Installs the counting entry points; a context must be current.
    GLWaitCounter();
    // Puts libepoxy's own entry points back.
    ~GLWaitCounter();
    GLWaitCounter(const GLWaitCounter&) = delete;
    GLWaitCounter& operator=(const GLWaitCounter&) = delete;

    // The waiting calls since construction or the last reset.
    Counts counts() const;
    void reset();
    // Fences made and not yet deleted, whenever they were made while counting.
    std::size_t liveFences() const;
};
