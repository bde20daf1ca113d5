// One virtual X server for a whole test program, with a screen of each size
// its tests want: started the first time a test asks for a display and
// ended with the program, by the global test environment's tear-down or, if
// the program is killed, by the system (XvfbServer). A program that needs a
// display registers it once:
//   const auto* const xvfb = ::testing::AddGlobalTestEnvironment(new SharedXvfb({"1600x900x24"}));
#pragma once

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SharedXvfb : public ::testing::Environment
{
public:
    explicit SharedXvfb(std::vector<std::string> screens);
    ~SharedXvfb() override;
    void TearDown() override;

    // ":N.S", the screen of that size and depth ("1600x900x24", one given to
    // the constructor); empty with error set when there is none.
    static std::string display(const std::string& screen, std::string& error);

private:
    std::vector<std::string> screens;
    XvfbServer server;
    std::string failure;
};
