// The one headless GL context of a test or benchmark program (OpenGL 3.3
// core): made on first use and shared by every test or benchmark the program
// runs, so that the driver starts once per program.
#pragma once

#include "HeadlessGLContext.h"

#include <string>

class SharedGLContext
{
public:
    // The context, made on the first call; later calls answer the same one,
    // whether it could be made or not.
    static HeadlessGLContext& get();
    // Makes it current on the calling thread. False when there is none or it
    // cannot be made current; unavailable() then says why.
    static bool makeCurrent();
    // Why a test or benchmark that needs the context is skipped.
    static std::string unavailable();
};
