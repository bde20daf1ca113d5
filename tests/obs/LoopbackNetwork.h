// A network of the test's own with nothing in it but the loopback device: a
// new user and network namespace, with 127.0.0.1 up. Whatever the process
// starts afterwards (the real OBS with obs-websocket, which listens on every
// interface) can be reached from this process alone and from no other
// machine. Must be entered while the process has one thread.
#pragma once

#include <string>

class LoopbackNetwork
{
public:
    // False with error set when the system allows no such namespace; a test
    // then skips rather than open a port to the world.
    static bool enter(std::string& error);
};
