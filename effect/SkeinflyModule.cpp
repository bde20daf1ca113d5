// The module's identity record and factory, built by static initialisation
// before any plugMain call; nothing else happens at load.
#include "ModuleInfo.h"
#include "SkeinflyEffect.h"
#include "SkeinflyIdentity.h"
#include "SkeinflyThumbnail.h"

#include <new>

namespace
{
FFResult createInstance(FFGLInstance** instance)
{
    // An exception must not cross into the host.
    SkeinflyEffect* effect = new (std::nothrow) SkeinflyEffect();
    if (effect == nullptr)
        return FF_FAIL;
    *instance = effect;
    return FF_SUCCESS;
}

const ModuleInfo pluginInfo(createInstance, identity::uniqueID, identity::name, identity::apiMajor, identity::apiMinor,
                            identity::pluginMajor, identity::pluginMinor, identity::type, identity::description,
                            identity::about,
                            {SkeinflyThumbnail::width, SkeinflyThumbnail::height, &SkeinflyThumbnail::draw});
} // namespace
