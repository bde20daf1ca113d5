// Every call from OBS into the plug-in runs through here: an exception is
// logged in one line and never passed on to OBS, which is C and would not
// survive it. The answer says whether the call went through.
#pragma once

#include <obs-module.h>

#include <exception>

template <typename Call> bool guardedCall(const char* what, Call call)
{
    try
    {
        call();
        return true;
    }
    catch (const std::exception& e)
    {
        blog(LOG_WARNING, "[skeinfly-obs] %s failed: %s", what, e.what());
    }
    catch (...)
    {
        blog(LOG_WARNING, "[skeinfly-obs] %s failed", what);
    }
    return false;
}
