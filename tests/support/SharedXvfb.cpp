/*
 * The constructor registers the environment in a file-level pointer so the static display() can
 * reach its screen list, server and remembered failure; the server starts on the first display()
 * call.
 */
#include "SharedXvfb.h"

#include <algorithm>

namespace
{
SharedXvfb* registered = nullptr;
} // namespace

SharedXvfb::SharedXvfb(std::vector<std::string> screens) : screens(std::move(screens))
{
    registered = this;
}

SharedXvfb::~SharedXvfb()
{
    // The last environment constructed is the one registered; only that one clears the pointer.
    if (registered == this)
        registered = nullptr;
}

void SharedXvfb::TearDown()
{
    server.stop();
}

std::string SharedXvfb::display(const std::string& screen, std::string& error)
{
    if (registered == nullptr)
    {
        error = "the test program registered no X server";
        return {};
    }
    SharedXvfb& shared = *registered;
    const auto found = std::find(shared.screens.begin(), shared.screens.end(), screen);
    if (found == shared.screens.end())
    {
        error = "the test program's X server has no screen " + screen;
        return {};
    }
    // One attempt: a server that did not start says why to every test.
    if (shared.server.display().empty() && shared.failure.empty() &&
        !shared.server.start(shared.screens, shared.failure) && shared.failure.empty())
        shared.failure = "Xvfb did not start";
    if (!shared.failure.empty())
    {
        error = shared.failure;
        return {};
    }
    // A size's index in the constructor's list is its screen number: the second size given becomes
    // :N.1.
    return shared.server.display(static_cast<int>(found - shared.screens.begin()));
}
