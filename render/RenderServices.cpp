#include "render/RenderServices.h"

#include "core/GameTimer.h"

namespace GRAPHICS
{
namespace SERVICES
{
CBaseObject* Resources() { return nullptr; }
CBaseObject* Shaders() { return nullptr; }
bool TransparentPass() { return false; }
void Shader(CRShaderProgram*) {}
CRShaderProgram* FindShaderProgram(const std::string&) { return nullptr; }
void DebugShader(CRShaderProgram*, int) {}
void SetPerspectiveView() {}
void SetOrthographicView() {}
void BeginSkyProjection() {}
void EndSkyProjection() {}
void BeginTransparentPass() {}
void EndTransparentPass() {}

CGameWorld* CurrentGameWorld() { return nullptr; }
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

bool KeyHeld(int) { return false; }
int MouseWheel() { return 0; }
int MouseX() { return 0; }
int PreviousMouseX() { return 0; }

void SendWorldUpdate(CBaseObject*) {}

double FrameTime() { return TIMER::CGameTimer::FrameTime(); }
}
}
