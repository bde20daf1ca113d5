#include "ProgramFolder.h"

#include <unistd.h>

#include <climits>

std::string ProgramFolder::path()
{
    // The kernel's link to the program's file, whatever the current folder
    // or the name it was started by.
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    const std::string file(buffer, static_cast<std::size_t>(length));
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}
