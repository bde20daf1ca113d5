// The OpenGL entry points are resolved once per process, at the first
// instantiation; a failure is final for the process.
#pragma once

class GLLoader
{
public:
    // True when a desktop GL context of version 3.2 or later is current and
    // its entry points resolve. Only the first call looks; later calls
    // repeat its verdict.
    static bool loadOnce();

private:
    static bool tryLoad();
};
