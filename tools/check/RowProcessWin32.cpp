/*
 * Runs a row on Windows by starting this program's own executable again with selfArguments, its
 * standard output and error going to the inheritable log handle, and then waits up to the time
 * limit. The body function is unused here. In the row's process, enterRow installs endOnCrash, so
 * an unhandled exception ends the process with its exception code. run then reads the exit code
 * and sorts exception codes and abort's code 3 into crashed, and every other code into exited.
 */
#include "RowProcess.h"

#include <windows.h>

#include <chrono>
#include <cstdio>

namespace
{
// One argument as the C runtime's parser splits a command line: quoted when
// it holds a space, a tab or a quote, with the backslashes before a quote
// doubled.
std::string quoted(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

std::string exceptionName(DWORD code)
{
    char text[64];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    switch (code)
    {
    case EXCEPTION_ACCESS_VIOLATION:
        return std::string(text) + ", an access violation";
    case EXCEPTION_STACK_OVERFLOW:
        return std::string(text) + ", a stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return std::string(text) + ", an illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return std::string(text) + ", a division by zero";
    case 0xC0000409:
        return std::string(text) + ", a stack buffer overrun or abort";
    default:
        return text;
    }
}

LONG WINAPI endOnCrash(EXCEPTION_POINTERS* exception)
{
    std::fflush(nullptr);
    // The exception code becomes the process's exit code, which run reads with GetExitCodeProcess
    // and classifies as a crash.
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

RowProcess::Ending RowProcess::run(const std::function<int()>&, const std::vector<std::string>& selfArguments,
                                   const std::string& logPath, double timeLimitSeconds)
{
    Ending ending;
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
    {
        ending.cause = "cannot find this program's own file";
        return ending;
    }
    std::string commandLine = quoted(self);
    for (const auto& argument : selfArguments)
        commandLine += " " + quoted(argument);

    // The handle is inheritable so that the child gets it as its standard output and error. The
    // parent closes its own copy once the start attempts are over.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE log = CreateFileA(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = log;
    startup.hStdError = log;
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    auto begin = std::chrono::steady_clock::now();
    // Starting a process can fail for a passing reason (a busy system, or
    // Wine's server answering ERROR_INTERNAL_ERROR); the row has not begun
    // then, so starting it again is safe, and a row must not fail for it.
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt)
    {
        if (attempt > 0)
            Sleep(250);
        // The clock restarts on each attempt, so the seconds reported leave out the sleeps between
        // failed starts.
        begin = std::chrono::steady_clock::now();
        // CreateProcess may write into the command line it is given, so it receives the string's
        // mutable buffer.
        started = CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &process);
        if (!started)
            startError = GetLastError();
    }
    if (log != INVALID_HANDLE_VALUE)
        CloseHandle(log);
    if (!started)
    {
        ending.cause = "CreateProcess failed (error " + std::to_string(startError) + ", 3 attempts)";
        return ending;
    }
    CloseHandle(process.hThread);
    // A limit of 30 seconds, for example, becomes 30000 ms.
    const DWORD limit = static_cast<DWORD>(timeLimitSeconds * 1000.0);
    const DWORD waited = WaitForSingleObject(process.hProcess, limit);
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (waited == WAIT_TIMEOUT)
    {
        TerminateProcess(process.hProcess, 1);
        // Waiting after the kill makes sure the process has ended before the caller reads its
        // journal and log.
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        ending.kind = Ending::Kind::hung;
        return ending;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    // Exception codes have the two top bits set; exit codes of a program
    // never do.
    if ((code & 0xC0000000u) == 0xC0000000u || code == 0x80000003u)
    {
        ending.kind = Ending::Kind::crashed;
        ending.cause = exceptionName(code);
    }
    else if (code == 3)
    {
        // What the C runtime's abort() ends a program with.
        ending.kind = Ending::Kind::crashed;
        ending.cause = "abort() (exit code 3)";
    }
    else
    {
        ending.kind = Ending::Kind::exited;
        ending.exitCode = static_cast<int>(code);
    }
    return ending;
}

void RowProcess::enterRow()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);
}
