#include "ModuleLibrary.h"

#include <dlfcn.h>

ModuleLibrary::~ModuleLibrary()
{
    close();
}

bool ModuleLibrary::open(const std::string& path)
{
    close();
    // A plug-in is a file: a bare name is one in the current folder, as the
    // user who typed it means, where dlopen would search the system's
    // library path instead. RTLD_LOCAL: the module's symbols stay its own,
    // as in a real host.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = dlerror();
        lastError = why != nullptr ? why : "unknown error";
        return false;
    }
    return true;
}

void* ModuleLibrary::symbol(const char* name) const
{
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void ModuleLibrary::close()
{
    if (handle != nullptr)
        dlclose(handle);
    handle = nullptr;
}
