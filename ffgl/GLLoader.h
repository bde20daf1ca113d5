// The OpenGL entry points are resolved once per process, at the first
// instantiation; a failure is final for the process.
#pragma once

#include <string>

class GLLoader
{
public:
    // True when a desktop GL context of version 3.2 or later (the floor the
    // module's shaders are written for) is current and its entry points
    // resolve. Only the first call looks; later calls repeat its verdict.
    static bool loadOnce();
    // Why the first look said no, for the host's log ("this context is
    // 3.1 Mesa 22.3.6"); empty when it said yes. Looks if loadOnce has not.
    static const std::string& refusal();

private:
    struct Verdict
    {
        bool loaded = false;
        std::string refusal;
    };
    static const Verdict& verdict();
    static Verdict look();
};
