#include "ModuleShelf.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace
{
// Filters open modules from OBS's UI thread and its video thread, and drop
// them from any thread; closing one (code 2 and the unload) must not cross
// a new opening of the same file (code 34), which would get the same
// loaded library.
std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<const HostedModule>>& shelf()
{
    static std::map<std::string, std::weak_ptr<const HostedModule>> modules;
    return modules;
}
} // namespace

std::shared_ptr<const HostedModule> ModuleShelf::open(const std::string& path, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    const std::string key = ec ? path : canonical.string();
    const std::lock_guard<std::mutex> lock(guard());
    if (auto held = shelf()[key].lock())
        return held;
    auto module = std::make_unique<HostedModule>();
    if (!module->open(path, error))
        return nullptr;
    std::shared_ptr<const HostedModule> shared(module.release(),
                                               [](const HostedModule* last)
                                               {
                                                   const std::lock_guard<std::mutex> closing(guard());
                                                   delete last;
                                               });
    shelf()[key] = shared;
    return shared;
}
