// The module's identity record and factory, built by static initialisation
// before any plugMain call; nothing else happens at load.
#include "CFFGLPluginInfo.h"
#include "LinesTest.h"
#include "PluginIdentity.h"

#include <new>

namespace
{
FFResult createInstance(CFFGLPlugin** instance)
{
    // An exception must not cross into the host.
    LinesTest* effect = new (std::nothrow) LinesTest();
    if (effect == nullptr)
        return FF_FAIL;
    *instance = effect;
    return FF_SUCCESS;
}

const CFFGLPluginInfo pluginInfo(createInstance, identity::uniqueID, identity::name, identity::apiMajor,
                                 identity::apiMinor, identity::pluginMajor, identity::pluginMinor, identity::type,
                                 identity::description, identity::about);
} // namespace
