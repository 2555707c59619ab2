// The core's calls into the input engine (declared by the core's engine seam).
#include "core/EngineLinks.h"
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
// The input hand-over of a car that changes driver is gameplay/CoreLinks.cpp.
