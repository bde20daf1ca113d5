// The frames row fills the memory a module allocates with a pattern
// (glibc's mallopt M_PERTURB) to show reads of memory it never initialised.
// glibc's per-thread caches hand freed small blocks back without the
// pattern, so an instance made, deleted and made again keeps what the first
// one held: the checker runs with them off. GNU C library only.
#pragma once

class FreshMemory
{
public:
    // Starts the program again, once, with the thread caches off; returns
    // where that is done already or cannot be (the frames row then says it
    // could not fill fresh memory).
    static void restartWithoutThreadCaches(char** argv);
    // Whether a small block allocated now, where one of its size was just
    // freed, takes the pattern: false under a sanitizer's or a preloaded
    // allocator, or with the thread caches on.
    static bool takesThePattern();
};
