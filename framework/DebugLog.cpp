#include "DebugLog.h"

#include <cstdio>
#include <iostream>

namespace
{
std::function<void(const std::string&)>& observer()
{
    static std::function<void(const std::string&)> instance;
    return instance;
}
} // namespace

void setDebugLogObserver(std::function<void(const std::string&)> fn)
{
    observer() = std::move(fn);
}

void debugLog(const std::string& prefix, const std::string& detail)
{
    const std::string text = prefix + detail;
    // Linux has no debugger output channel; standard error stands in for it.
    std::fputs(text.c_str(), stderr);
    std::fputs("\n", stderr);
    std::cout << text << std::endl;
    if (observer())
        observer()(text);
}
