// The FFGL modules the filters have open, each once however many filters
// use it: a host initialises a module once (code 34) and deinitialises it
// (code 2) after its last instance has gone. A filter keeps its module alive
// by holding it; the last holder closes it.
#pragma once

#include "HostedModule.h"

#include <memory>
#include <string>

class ModuleShelf
{
public:
    // The module at path, opened now or shared with the filters that hold
    // it already. Null with error set when it is no FFGL 2.1 effect this
    // host can drive.
    static std::shared_ptr<const HostedModule> open(const std::string& path, std::string& error);
};
