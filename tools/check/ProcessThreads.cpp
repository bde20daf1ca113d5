/*
 * Counts this process's threads from the system's own list: a snapshot of all threads filtered by
 * owning process on Windows, the entries of /proc/self/task elsewhere; -1 when that list cannot be
 * had.
 */
#include "ProcessThreads.h"

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>

int ProcessThreads::count()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD self = GetCurrentProcessId();
    int threads = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        threads += entry.th32OwnerProcessID == self ? 1 : 0;
    CloseHandle(snapshot);
    return threads;
}
#else
#include <dirent.h>

int ProcessThreads::count()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int threads = 0;
    while (const dirent* entry = readdir(tasks))
        threads += entry->d_name[0] != '.' ? 1 : 0;
    closedir(tasks);
    return threads;
}
#endif
