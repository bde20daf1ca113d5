#include "FreshMemory.h"

// Any C library header says which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

#include <string>

namespace
{
const std::string noThreadCaches = "glibc.malloc.tcache_count=0";
}

void FreshMemory::restartWithoutThreadCaches(char** argv)
{
    const char* set = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = set != nullptr ? set : "";
    if (tunables.find(noThreadCaches) != std::string::npos)
        return;
    const std::string more = tunables.empty() ? noThreadCaches : tunables + ":" + noThreadCaches;
    setenv("GLIBC_TUNABLES", more.c_str(), 1);
    execv("/proc/self/exe", argv);
    // Still this process: the check runs on as it is.
    if (set != nullptr)
        setenv("GLIBC_TUNABLES", set, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

bool FreshMemory::takesThePattern()
{
    constexpr std::size_t size = 48;
    // Through volatile, so that the compiler keeps the block and its release.
    void* volatile freed = std::malloc(size);
    std::free(freed);
    mallopt(M_PERTURB, 0x5A);
    void* block = std::malloc(size);
    mallopt(M_PERTURB, 0);
    // Read through volatile: the bytes are the allocator's, never written here.
    const volatile unsigned char* bytes = static_cast<const unsigned char*>(block);
    bool filled = block != nullptr;
    for (std::size_t i = 0; filled && i < size; ++i)
        filled = bytes[i] == 0xA5;
    std::free(block);
    return filled;
}
#else
void FreshMemory::restartWithoutThreadCaches(char**) {}

bool FreshMemory::takesThePattern()
{
    return false;
}
#endif
