// The sink for shader compile and link errors: the platform's debug channel
// (standard error here) and standard output.
#pragma once

#include <functional>
#include <string>

void debugLog(const std::string& prefix, const std::string& detail);

// Lets a test observe the messages; pass an empty function to stop.
void setDebugLogObserver(std::function<void(const std::string&)> observer);
