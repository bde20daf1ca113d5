#include "ModuleLibrary.h"

#include <dlfcn.h>

ModuleLibrary::~ModuleLibrary()
{
    close();
}

bool ModuleLibrary::open(const std::string& path)
{
    close();
    // RTLD_LOCAL: the module's symbols stay its own, as in a real host.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
