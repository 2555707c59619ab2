#include "render/RenderServices.h"

#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/ObjectManager.h"
#include "render/GameWorld.h"
#include "render/GraphicsEngine.h"
#include "render/ShaderProgram.h"

namespace GRAPHICS
{
namespace SERVICES
{
namespace
{
CObjectManager* Manager()
{
    return CObjectManager::sManager;
}


CGraphicsEngine* Engine()
{
    return CGraphicsEngine::sGraphics;
}
} // namespace

CBaseObject* Resources()
{
    return Engine() ? Engine()->mResources : nullptr;
}

CBaseObject* Shaders()
{
    return Engine() ? Engine()->mShaders : nullptr;
}

bool TransparentPass()
{
    return Engine() && Engine()->mTransparentPass;
}

void Shader(CRShaderProgram* program)
{
    if (Engine())
        Engine()->Shader(program);
}

CRShaderProgram* FindShaderProgram(const std::string& name)
{
    CBaseObject* shaders = Shaders();
    return shaders && !name.empty() ? dynamic_cast<CRShaderProgram*>(shaders->FindChild(name)) : nullptr;
}

void DebugShader(CRShaderProgram* program, int indent)
{
    if (program)
        program->Debug(indent);
}

void SetPerspectiveView()
{
    if (Engine())
        Engine()->SetPerspectiveView();
}

void SetOrthographicView()
{
    if (Engine())
        Engine()->SetOrthographicView();
}

void BeginSkyProjection()
{
    if (Engine())
        Engine()->BeginSkyProjection();
}

void EndSkyProjection()
{
    if (Engine())
        Engine()->EndSkyProjection();
}

void BeginTransparentPass()
{
    if (Engine())
        Engine()->BeginTransparentPass();
}

void EndTransparentPass()
{
    if (Engine())
        Engine()->EndTransparentPass();
}

CGameWorld* CurrentGameWorld()
{
    CObjectManager* manager = Manager();
    if (!manager || !manager->mCurrentLevel)
        return nullptr;
    return dynamic_cast<CGameWorld*>(manager->mCurrentLevel->mGameWorld);
}

CGameObject* LocalPlayer() { return nullptr; }
CGameObject* FindGameObject(const std::string&) { return nullptr; }
bool GameObjectState(const CGameObject*, MATH::SVector3<float>*, MATH::SVector3<float>*) { return false; }
const std::string& GameObjectName(const CGameObject*)
{
    static const std::string none;
    return none;
}
bool GroundHeight(float, float, float*) { return false; }
bool OwnerPose(const CBaseObject*, MATH::SVector3<float>*, float*) { return false; }

bool KeyHeld(int virtualKey)
{
    CObjectManager* manager = Manager();
    return manager && virtualKey >= 0 && virtualKey < 256 && manager->mKeys[virtualKey] != 0;
}

int MouseWheel()
{
    CObjectManager* manager = Manager();
    return manager ? manager->mWheel : 0;
}

int MouseX()
{
    CObjectManager* manager = Manager();
    return manager ? manager->mMouseX : 0;
}

int PreviousMouseX()
{
    CObjectManager* manager = Manager();
    return manager ? manager->mPrevMouseX : 0;
}

void SendWorldUpdate(CBaseObject*) {}

double FrameTime()
{
    return TIMER::CGameTimer::FrameTime();
}
}
}
