#pragma once
#include "core/BaseObject.h"
#include "platform/WindowMessages.h"
#include "render/GameWindow.h"

#include <string>

namespace GRAPHICS
{
class CRShaderProgram;

// The rendering engine: opens the window, keeps the fixed GL state, holds
// the "Shaders" and "Resources" nodes and the level's template root, and
// renders each frame by drawing the tree from its parent.
class CGraphicsEngine : public CBaseObject
{
public:
    // Reads the settings file, opens the window and loads the shader and
    // resource object files it names. When the window cannot be opened the
    // failure is reported (message box, or stderr) and WindowOpen() is false:
    // the program should end with a non-zero status.
    CGraphicsEngine(const std::string& settingsFile, PLATFORM::WNDPROC windowProcedure);
    ~CGraphicsEngine() override;

    void Update() override;
    void Draw() override;
    CBaseObject* Clone() override { return nullptr; }
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream&) override {}

    bool WindowOpen() const { return mWindow && mWindow->IsOpen(); }

    // Binds a program (null: the fixed-function pipeline); with shaders
    // disabled every request binds none.
    void Shader(CRShaderProgram* program);
    void ResizeWindow(int width, int height);
    void SetPerspectiveView();
    void SetOrthographicView();
    void BeginSkyProjection();
    void EndSkyProjection();
    void BeginTransparentPass();
    void EndTransparentPass();

    bool mTransparentPass = false;
    bool mWireframeFront = false;
    bool mWireframeBack = false;
    CRShaderProgram* mCurrentShader = nullptr;
    bool mShadersEnabled = true;
    CBaseObject* mShaders = nullptr;
    CBaseObject* mResources = nullptr;
    CBaseObject* mTemplateRoot = nullptr;
    CGameWindow* mWindow = nullptr;

    // The engine the manager built: set by the constructor, cleared by the
    // destructor of that same engine, which also closes the window, so a
    // reload gives a new engine and a new window. Null before the manager is
    // built and in tests that build no graphics. Main thread only: the level
    // loader thread reaches templates through its own loading root instead
    // (core/ObjectLinks.h), never through this pointer.
    static CGraphicsEngine* sGraphics;

private:
    CBaseObject* MakeStore(const char* name);
};
}
