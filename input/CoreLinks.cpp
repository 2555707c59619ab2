// The core's calls into the input engine (declared by the core's engine seam).
#include "core/EngineLinks.h"
#include "core/ObjectLinks.h"
#include "input/Input.h"
#include "render/GraphicsEngine.h"

namespace MANAGER::ENGINES
{
CBaseObject* CreateInputEngine()
{
    auto* engine = new INPUT::CInputEngine();
    // The one player source "Input" reads the keyboard and controllers from
    // the start, so their actions reach it before any car takes it over (the
    // driver behaviour takes the existing source instead of making one).
    const GRAPHICS::CGraphicsEngine* graphics = GRAPHICS::CGraphicsEngine::sGraphics;
    if (graphics && graphics->WindowOpen() && !INPUT::CPlayerInput::GetInstance())
        engine->AddSource(new INPUT::CPlayerInput("Input", nullptr, nullptr));
    return engine;
}
}

namespace CORE
{
// The source is made here so that the network finds it by name; the driver
// behaviour takes it over once it reads a source of its own.
void GiveNetworkInput(CWorldObject*, BEHAVIOR::CBehavior*, const std::string& inputName)
{
    INPUT::CInputEngine* engine = INPUT::CInputEngine::Instance;
    if (!engine || engine->FindSource(inputName))
        return;
    engine->AddSource(new INPUT::CVirtualInput(inputName));
}

// The new local car starts with no control held over from the old one.
void GiveLocalInput(CWorldObject*, BEHAVIOR::CBehavior*)
{
    if (INPUT::CPlayerInput::Instance)
        INPUT::CPlayerInput::Instance->Reset();
}
}
