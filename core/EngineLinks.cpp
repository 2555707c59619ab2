#include "core/EngineLinks.h"

#include "core/BaseObject.h"
#include "core/IDManager.h"
#include "gameplay/BehaviorRegistry.h"
#include "render/GraphicsEngine.h"

namespace MANAGER::ENGINES
{
namespace
{
// Held here until the graphics engine takes the template root over.
CBaseObject* sTemplateRoot = nullptr;

[[maybe_unused]] CBaseObject* PlainEngine(const char* name)
{
    CBaseObject* node = new CBaseObject(name, OBJECT_TYPE_NONE);
    node->SetDeletable(false);
    return node;
}
}

CBaseObject* CreateGraphicsEngine(const std::string& settingsFile, PLATFORM::WNDPROC procedure)
{
    return new GRAPHICS::CGraphicsEngine(settingsFile, procedure);
}
// Input: input/CoreLinks.cpp.
// Network: net/CoreLinks.cpp.
// Sound: sound/CoreLinks.cpp.
// Console: console/CoreLinks.cpp.

void GetWindowSize(int& width, int& height)
{
    width = 800;
    height = 600;
    if (auto* g = GRAPHICS::CGraphicsEngine::sGraphics; g && g->mWindow)
    {
        width = g->mWindow->mWidth;
        height = g->mWindow->mHeight;
    }
}
void ResizeGraphics(int width, int height)
{
    if (auto* g = GRAPHICS::CGraphicsEngine::sGraphics)
        g->ResizeWindow(width, height);
}
bool GraphicsFailed()
{
    auto* g = GRAPHICS::CGraphicsEngine::sGraphics;
    return g && !g->WindowOpen();
}


void ResetIds() { ID::CIDManager::Instance().Reset(); }
void ResetTeams() {}
// Physics: physics/CoreLinks.cpp.

// The graphics engine owns the root while it exists; without a window (tests)
// it is held here.
void SetTemplateRoot(CBaseObject* root)
{
    CBaseObject*& held = GRAPHICS::CGraphicsEngine::sGraphics ? GRAPHICS::CGraphicsEngine::sGraphics->mTemplateRoot
                                                              : sTemplateRoot;
    if (held != root)
        delete held;
    held = root;
}

CBaseObject* GetTemplateRoot()
{
    return GRAPHICS::CGraphicsEngine::sGraphics ? GRAPHICS::CGraphicsEngine::sGraphics->mTemplateRoot : sTemplateRoot;
}
void DrawLoadingText() {}
void ReleaseGlobals() { BEHAVIOR::ShutdownBehaviorRegistry(); }
}
