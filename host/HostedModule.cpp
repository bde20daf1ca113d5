/*
 * Holds one module for a session. open loads it through LoadedModule and checks its code 0 record
 * for FFGL 2.1 and for a plug-in type the chosen Kinds allow. It then initialises the module,
 * checks the module's minimum input count against inputs(), and reads its time capability and
 * parameter table. Every failure after loading goes through refuse, which closes the module so
 * nothing stays loaded. close sends code 2 only when initialisation succeeded, then unloads and
 * resets the cached fields.
 */
#include "HostedModule.h"

#include "HeadlessGLContext.h"

HostedModule::~HostedModule()
{
    close();
}

bool HostedModule::refuse(const std::string& reason, std::string& error)
{
    // The path leads the message, so each reason starts with a space, as in "x.so refused to
    // initialise".
    error = modulePath + reason;
    close();
    return false;
}

bool HostedModule::open(const std::string& path, std::string& error, Kinds kinds)
{
    close();
    modulePath = path;
    if (!plugin.load(path))
    {
        error = plugin.error();
        return false;
    }
    const PluginInfoStruct* info = plugin.info();
    if (info == nullptr)
        return refuse(" gives no plug-in information (code 0 answered null)", error);
    // Major version 2 with any minor version from 1 up passes; 2.0 and every 1.x are refused.
    if (info->APIMajorVersion != 2 || info->APIMinorVersion < 1)
        return refuse(" is an FFGL " + std::to_string(info->APIMajorVersion) + "." +
                          std::to_string(info->APIMinorVersion) + " module; this host drives FFGL 2.1 modules",
                      error);
    pluginType = info->PluginType;
    const bool known = pluginType == FF_EFFECT || pluginType == FF_SOURCE || pluginType == FF_MIXER;
    if (!known || (kinds == Kinds::effects && pluginType != FF_EFFECT))
        return refuse(" is an FFGL " + LoadedModule::pluginTypeName(info->PluginType) + "; this host drives " +
                          (kinds == Kinds::effects ? "effects (one input)"
                                                   : "effects, sources and mixers (one, no or two inputs)"),
                      error);
    if (plugin.initialise() == FF_FAIL)
        return refuse(" refused to initialise (code 34 answered failure)", error);
    // Set before the input check so that refusing there still sends code 2 before unloading.
    initialised = true;
    const FFUInt32 minimumInputs = plugin.capability(FF_CAP_MINIMUM_INPUT_FRAMES);
    // FF_FAIL means the module gave no answer and the check is skipped; a mixer answering 3 is
    // refused, since inputs() gives it 2.
    if (minimumInputs != FF_FAIL && static_cast<int>(minimumInputs) > inputs())
        return refuse(" needs " + std::to_string(minimumInputs) + " inputs; a host gives its kind " +
                          std::to_string(inputs()),
                      error);
    timeUsed = plugin.capability(FF_CAP_SET_TIME) == FF_SUPPORTED;
    parameterTable = plugin.parameters();
    return true;
}

bool HostedModule::readLabels(std::string& error)
{
    // The context lives until the function returns, after deinstantiate, so the instance's
    // teardown runs while the context still exists.
    HeadlessGLContext context;
    if (!context.create(3, 3))
    {
        error = "no headless OpenGL context for an instance: " + context.error();
        return false;
    }
    const FFInstanceID instance = plugin.instantiate(64, 48);
    if (instance == nullptr)
    {
        error = "the module made no instance";
        return false;
    }
    plugin.readLabels(instance, parameterTable);
    plugin.deinstantiate(instance);
    return true;
}

void HostedModule::close()
{
    if (plugin.loaded())
    {
        if (initialised)
            plugin.deinitialise();
        plugin.unload();
    }
    initialised = false;
    timeUsed = false;
    // Reset so that inputs() answers 1 and kind() answers "effect" once the module is closed.
    pluginType = FF_EFFECT;
    parameterTable.clear();
}

int HostedModule::inputs() const
{
    return pluginType == FF_SOURCE ? 0 : pluginType == FF_MIXER ? 2 : 1;
}

std::string HostedModule::kind() const
{
    return LoadedModule::pluginTypeName(pluginType);
}

std::string HostedModule::name() const
{
    const PluginInfoStruct* info = plugin.loaded() ? plugin.info() : nullptr;
    return info != nullptr ? LoadedModule::fieldText(info->PluginName, 16) : std::string("?");
}

std::string HostedModule::identifier() const
{
    const PluginInfoStruct* info = plugin.loaded() ? plugin.info() : nullptr;
    return info != nullptr ? LoadedModule::fieldText(info->PluginUniqueID, 4) : std::string();
}
