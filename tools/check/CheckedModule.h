// A module as one row of the check holds it, in the row's own process: a
// debug context current on this thread with the log of the GL errors the
// module raises, the module loaded through plugMain alone, its identity
// (code 0), initialised (code 34) with its parameter table read, and the
// values the user asked every instance to start with (--set).
#pragma once

#include "GLErrorLog.h"
#include "HeadlessGLContext.h"
#include "LoadedModule.h"

#include <string>
#include <utility>
#include <vector>

class CheckedModule
{
public:
    CheckedModule() = default;
    ~CheckedModule();
    CheckedModule(const CheckedModule&) = delete;
    CheckedModule& operator=(const CheckedModule&) = delete;

    // Makes the context, then loads and initialises the module. False with
    // error set when it cannot be checked at all (no context, not loadable,
    // no plugMain, code 0 answers null, not FFGL 2, a --set it refuses).
    bool open(const std::string& path, const std::vector<std::string>& sets, std::string& error);
    // Code 2 and unload; the context stays. Harmless twice.
    void unload();
    // Loads and initialises it again after unload.
    bool reload(std::string& error);
    // Everything, the context last.
    void close();

    LoadedModule& module() { return plugin; }
    const LoadedModule& module() const { return plugin; }
    GLErrorLog& errors() { return errorLog; }
    HeadlessGLContext& context() { return glContext; }
    const std::string& path() const { return modulePath; }

    // From code 0, read once at open.
    FFUInt32 apiMajor() const { return major; }
    FFUInt32 apiMinor() const { return minor; }
    FFUInt32 type() const { return pluginType; }
    const std::string& name() const { return pluginName; }
    const std::string& identifier() const { return pluginID; }
    // The inputs a frame hands it: none for a source, one for an effect, two
    // for a mixer.
    int inputs() const;
    // "effect", "source" or "mixer".
    std::string kind() const { return LoadedModule::pluginTypeName(pluginType); }

    const std::vector<LoadedModule::Parameter>& parameters() const { return parameterTable; }
    // The user's values (--set), by parameter index.
    const std::vector<std::pair<FFUInt32, float>>& settings() const { return userValues; }
    // Whether the module reads the host's time (capability 5).
    bool readsTime() const;

    // An instance as a host makes one: code 18 with a viewport of the size,
    // host info (39), the size confirmed (23) and the user's values. Null
    // when the module refuses.
    FFInstanceID instantiate(int width, int height) const;
    // Every parameter at its default, then the user's values.
    void applyDefaults(FFInstanceID instance) const;

    // The host's name and version in code 39.
    static constexpr const char* hostName = "skeinfly-check";

private:
    bool loadAndInitialise(std::string& error);

    HeadlessGLContext glContext;
    GLErrorLog errorLog;
    LoadedModule plugin;
    std::string modulePath;
    std::vector<std::string> userSets;
    bool initialised = false;
    FFUInt32 major = 0;
    FFUInt32 minor = 0;
    FFUInt32 pluginType = 0;
    std::string pluginName;
    std::string pluginID;
    std::vector<LoadedModule::Parameter> parameterTable;
    std::vector<std::pair<FFUInt32, float>> userValues;
};
