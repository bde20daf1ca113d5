/*
 * Redirects descriptor 2 into a temporary file for the object's lifetime so that stdio and direct
 * descriptor writes alike are captured, and reads the file back on request.
 */
#include "CapturedStderr.h"

#include <unistd.h>

CapturedStderr::CapturedStderr()
{
    // Flushing first sends output buffered before the capture to the old destination, not into the
    // file.
    std::fflush(stderr);
    file = std::tmpfile();
    // Without a temporary file nothing is redirected and text() answers empty.
    if (file == nullptr)
        return;
    savedDescriptor = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
}

CapturedStderr::~CapturedStderr()
{
    std::fflush(stderr);
    // Descriptor 2 is restored only when it was saved.
    if (savedDescriptor >= 0)
    {
        dup2(savedDescriptor, STDERR_FILENO);
        close(savedDescriptor);
    }
    if (file != nullptr)
        std::fclose(file);
}

std::string CapturedStderr::text() const
{
    // Flushing makes stdio-buffered text reach the file before it is read.
    std::fflush(stderr);
    if (file == nullptr)
        return {};
    std::string all;
    std::rewind(file);
    char chunk[512];
    for (std::size_t n = std::fread(chunk, 1, sizeof chunk, file); n > 0; n = std::fread(chunk, 1, sizeof chunk, file))
        all.append(chunk, n);
    // Later writes go on at the end.
    std::fseek(file, 0, SEEK_END);
    return all;
}
