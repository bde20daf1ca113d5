// Registers ThrowingEffect as the module's effect, with Skeinfly's identity,
// so that the dispatcher linked beside it answers every code through it.
#include "ModuleInfo.h"
#include "SkeinflyIdentity.h"
#include "ThrowingEffect.h"

namespace
{
// Unlike the module's own factory this one lets the constructor's exception
// through: the dispatcher is the boundary under test.
FFResult createInstance(FFGLInstance** instance)
{
    *instance = new ThrowingEffect();
    return FF_SUCCESS;
}

const ModuleInfo throwingInfo(createInstance, identity::uniqueID, identity::name, identity::apiMajor,
                              identity::apiMinor, identity::pluginMajor, identity::pluginMinor, identity::type,
                              identity::description, identity::about);
} // namespace
