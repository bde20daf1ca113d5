/*
 * Holds one module for a row of the check. open makes a debug OpenGL 3.2 core context and installs
 * its error log, then loadAndInitialise loads the module, reads code 0's identity, refuses
 * anything but an FFGL 2 effect, source or mixer, initialises it and turns each --set into a
 * parameter index and value. unload sends code 2 only when code 34 was sent, so reload can run
 * unload and then loadAndInitialise again with the path and sets kept from open. close runs in
 * reverse: the module first, then the error log and the context.
 */
#include "CheckedModule.h"

#include "ParameterValue.h"
#include "ProgramInfo.h"

CheckedModule::~CheckedModule()
{
    close();
}

bool CheckedModule::open(const std::string& path, const std::vector<std::string>& sets, std::string& error)
{
    // Closing first means a second open starts from nothing: the previous module is unloaded and
    // its context destroyed before a new context is made.
    close();
    // The path and the sets are kept because reload loads and parses them again after unload.
    modulePath = path;
    userSets = sets;
    // A 3.2 core context, the oldest an FFGL 2 host gives; a debug one, so
    // that every GL error is reported within the call that raised it.
    if (!glContext.create(3, 2, true))
    {
        error = "no headless OpenGL 3.2 core context: " + glContext.error();
        return false;
    }
    // Without the log no row could tell whether the module raised GL errors, so open stops here
    // rather than check a module blind.
    if (!errorLog.install())
    {
        error = "the OpenGL context reports no errors (no debug output), so GL errors could not be checked";
        return false;
    }
    return loadAndInitialise(error);
}

bool CheckedModule::loadAndInitialise(std::string& error)
{
    if (!plugin.load(modulePath))
    {
        error = plugin.error();
        return false;
    }
    const PluginInfoStruct* info = plugin.info();
    if (info == nullptr)
    {
        error = modulePath + " gives no plug-in information (code 0 answered null)";
        unload();
        return false;
    }
    major = info->APIMajorVersion;
    minor = info->APIMinorVersion;
    pluginType = info->PluginType;
    pluginName = LoadedModule::fieldText(info->PluginName, sizeof info->PluginName);
    pluginID = LoadedModule::fieldText(info->PluginUniqueID, sizeof info->PluginUniqueID);
    // The version is checked before code 34, so a module of another FFGL version is never
    // initialised.
    if (major != 2)
    {
        error = modulePath + " is an FFGL " + std::to_string(major) + "." + std::to_string(minor) +
                " module; this checker checks FFGL 2.x modules";
        unload();
        return false;
    }
    if (pluginType != FF_EFFECT && pluginType != FF_SOURCE && pluginType != FF_MIXER)
    {
        error = modulePath + " says it is of plug-in type " + std::to_string(pluginType) +
                "; FFGL knows effects (0), sources (1) and mixers (2)";
        unload();
        return false;
    }
    // Set before the call, so that when code 34 answers failure, unload still sends code 2 to a
    // module that was asked to initialise.
    initialised = true;
    if (plugin.initialise() == FF_FAIL)
    {
        error = modulePath + " refused to initialise (code 34 answered failure)";
        unload();
        return false;
    }
    parameterTable = plugin.parameters();
    // Cleared so that a reload does not append the same pairs a second time.
    userValues.clear();
    for (const auto& set : userSets)
    {
        // The text is split at its first '=': "speed=a=b" gives the name "speed" and the value
        // "a=b", which parse then judges.
        const auto equals = set.find('=');
        if (equals == std::string::npos)
        {
            error = "--set " + set + ": wants NAME=VALUE";
            unload();
            return false;
        }
        const LoadedModule::Parameter* parameter =
            ParameterValue::find(parameterTable, set.substr(0, equals), true, error);
        float value = 0.0f;
        if (parameter == nullptr || !ParameterValue::parse(*parameter, set.substr(equals + 1), value, error))
        {
            // find or parse has already filled error; the whole --set text goes in front, as in
            // "--set speed=x: " followed by their words.
            error = "--set " + set + ": " + error;
            unload();
            return false;
        }
        // Kept in the order given, so when two --set name one parameter, instantiate and
        // applyDefaults send the later value last and it wins.
        userValues.emplace_back(parameter->index, value);
    }
    return true;
}

void CheckedModule::unload()
{
    // The loaded check is what makes a second unload harmless.
    if (plugin.loaded())
    {
        if (initialised)
            plugin.deinitialise();
        plugin.unload();
    }
    initialised = false;
}

bool CheckedModule::reload(std::string& error)
{
    unload();
    return loadAndInitialise(error);
}

void CheckedModule::close()
{
    unload();
    // A context that was never made is skipped, so close after a failed open sends nothing to the
    // log or context.
    if (glContext.valid())
    {
        errorLog.uninstall();
        glContext.destroy();
    }
}

int CheckedModule::inputs() const
{
    switch (pluginType)
    {
    case FF_SOURCE:
        return 0;
    case FF_MIXER:
        return 2;
    // The default covers effects; any other type was refused at load.
    default:
        return 1;
    }
}

bool CheckedModule::readsTime() const
{
    return plugin.capability(FF_CAP_SET_TIME) == FF_SUPPORTED;
}

FFInstanceID CheckedModule::instantiate(int width, int height) const
{
    const auto w = static_cast<FFUInt32>(width);
    const auto h = static_cast<FFUInt32>(height);
    const FFInstanceID instance = plugin.instantiate(w, h);
    if (instance == nullptr)
        return nullptr;
    // After code 18 come host info, the size and then the user's values; a refused instance
    // returns before any of them is sent.
    plugin.setHostInfo(instance, hostName, ProgramInfo::version);
    plugin.resize(instance, w, h);
    for (const auto& [index, value] : userValues)
        plugin.setParameter(instance, index, value);
    return instance;
}

void CheckedModule::applyDefaults(FFInstanceID instance) const
{
    // Only parameters that carry a number get their default; the user's values follow, so they
    // override those defaults.
    for (const auto& parameter : parameterTable)
        if (ParameterValue::carriesNumber(parameter))
            plugin.setParameter(instance, parameter.index, parameter.defaultValue);
    for (const auto& [index, value] : userValues)
        plugin.setParameter(instance, index, value);
}
