#include "core/EngineLinks.h"

#include "core/BaseObject.h"
#include "core/BehaviorRegistry.h"
#include "core/IDManager.h"
#include "render/Font.h"
#include "render/GraphicsEngine.h"

#include <GL/glew.h>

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
void DrawLoadingText()
{
    GRAPHICS::CGraphicsEngine* g = GRAPHICS::CGraphicsEngine::sGraphics;
    if (!g || !g->WindowOpen())
        return;
    g->SetOrthographicView();
    g->Shader(nullptr);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Only a font answers to the name: any other node of that name is passed over.
    CBaseObject* node = g->mResources ? g->mResources->FindChild("MainFont") : nullptr;
    if (auto* font = dynamic_cast<GRAPHICS::CRFont*>(node))
        font->Print("Loading...", 0, 0);
}
void ReleaseGlobals() { BEHAVIOR::ShutdownBehaviorRegistry(); }
}
