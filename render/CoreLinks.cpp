// The core's calls into the graphics engine (declared by the core's engine
// and object seams, installed through core/EngineTable.h).
#include "render/CoreLinks.h"

#include "core/CurrentLevel.h"
#include "core/EngineTable.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/GameWorld.h"
#include "render/GraphicsEngine.h"
#include "render/GraphicsObject.h"
#include "render/RaceCamera.h"

#include <GL/glew.h>

namespace GRAPHICS
{
namespace
{
// Holds no state of its own: the engine or game world is looked up at each call that needs it, so
// these calls may come before the engine exists and then get a neutral answer.
class CGraphicsCoreLinks final : public CORE::IGraphicsLinks
{
public:
    CBaseObject* CreateEngine(const std::string& settingsFile, PLATFORM::WNDPROC procedure) override
    {
        return new CGraphicsEngine(settingsFile, procedure);
    }

    bool GetWindowSize(int& width, int& height) override
    {
        CGraphicsEngine* g = CGraphicsEngine::sGraphics;
        // On false, width and height are left untouched.
        if (!g || !g->mWindow)
            return false;
        width = g->mWindow->mWidth;
        height = g->mWindow->mHeight;
        return true;
    }

    void Resize(int width, int height) override
    {
        if (CGraphicsEngine* g = CGraphicsEngine::sGraphics)
            g->ResizeWindow(width, height);
    }

    bool Failed() override
    {
        CGraphicsEngine* g = CGraphicsEngine::sGraphics;
        // Not the opposite of WindowOpen: with no engine at all, both return false.
        return g && !g->WindowOpen();
    }

    bool WindowOpen() override
    {
        CGraphicsEngine* g = CGraphicsEngine::sGraphics;
        return g && g->WindowOpen();
    }

    CBaseObject** TemplateRootSlot() override
    {
        CGraphicsEngine* g = CGraphicsEngine::sGraphics;
        // The address of the engine's own member, so the caller can replace the root through it,
        // but must not keep it longer than the engine lives.
        return g ? &g->mTemplateRoot : nullptr;
    }

    // "Loading..." in the main font over an orthographic view.
    void DrawLoadingText() override
    {
        CGraphicsEngine* g = CGraphicsEngine::sGraphics;
        if (!g || !g->WindowOpen())
            return;
        g->SetOrthographicView();
        g->Shader(nullptr);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, 0.0f);
        // The raster position set in CRFont::Print takes up the current colour, so colour,
        // lighting and texture must be settled before printing. Lighting stays off afterwards.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glDisable(GL_LIGHTING);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Only a font answers to the name: any other node of that name is passed over.
        CBaseObject* node = g->mResources ? g->mResources->FindChild("MainFont") : nullptr;
        if (auto* font = dynamic_cast<CRFont*>(node))
            font->Print("Loading...", 0, 0);
    }

    bool TransparentPass() override
    {
        return CGraphicsEngine::sGraphics && CGraphicsEngine::sGraphics->mTransparentPass;
    }

    bool IsTransparent(CBaseObject* graphics) override
    {
        // The cast gives null for a null pointer or a node that is not drawable; such a node
        // counts as opaque here and has radius 0 in GraphicsRadius.
        auto* drawable = dynamic_cast<COBase*>(graphics);
        return drawable && drawable->mTransparent;
    }

    float GraphicsRadius(CBaseObject* graphics) override
    {
        auto* drawable = dynamic_cast<COBase*>(graphics);
        return drawable ? drawable->GetRadius() : 0.0f;
    }

    bool InFrustum(const MATH::SVector3<float>& centre, float radius) override
    {
        auto* world = MANAGER::GameWorld<CGameWorld>();
        // Without a world there is no frustum to test, so everything counts as visible and nothing
        // is culled.
        return world ? world->InFrustum(centre, radius) : true;
    }

    // Each push needs a matching PopMatrix, as GL's matrix stack has limited depth.
    void PushMatrix() override { glPushMatrix(); }
    void PopMatrix() override { glPopMatrix(); }
    void Translate(float x, float y, float z) override { glTranslatef(x, y, z); }
    void Scale(float x, float y, float z) override { glScalef(x, y, z); }
    void Rotate(float degrees, float x, float y, float z) override { glRotatef(degrees, x, y, z); }
    void MultMatrix(const MATH::SMatrix16& m) override { glMultMatrixf(m.m); }

    bool GetCamera(MATH::SVector3<float>& position, MATH::SVector3<float>& velocity,
                   MATH::SVector3<float>& viewPoint) override
    {
        auto* world = MANAGER::GameWorld<CGameWorld>();
        const CCamera* camera = world ? world->Camera() : nullptr;
        if (!camera)
            return false;
        // The outputs are written only once a camera is found; on false the caller's values stay.
        position = camera->mPosition;
        velocity = camera->mVelocity;
        viewPoint = camera->mViewPoint;
        return true;
    }

    // The GRAPHICS:: qualifier is needed: the bare name would find this member and call itself
    // without end.
    void SetRacerCameraTarget(CWorldObject* car) override { GRAPHICS::SetRacerCameraTarget(car); }
};
}

CORE::IGraphicsLinks& CoreLinks()
{
    // Created at the first call and shared by later ones, so the reference stays valid until
    // program exit.
    static CGraphicsCoreLinks links;
    return links;
}
}
