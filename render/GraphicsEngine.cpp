/*
 * Opens the game window, sets up its OpenGL state and keeps the loaded shaders and resources as
 * child nodes. A frame starts in Update, which clears the buffers and has the parent draw the
 * tree; this engine's own Draw then shows the result. While the tree is drawn, the view, sky and
 * transparent-pass methods switch the shared GL state. Each Begin call needs its End, and the
 * methods that change the projection finish with the modelview matrix selected, which Update
 * relies on.
 */
#include "render/GraphicsEngine.h"

#include "core/ObjectFile.h"
#include "platform/GLWindow.h"
#include "platform/MessageBox.h"
#include "platform/base/DataPath.h"
#include "render/GraphicsSettings.h"
#include "render/ShaderProgram.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace GRAPHICS
{
CGraphicsEngine* CGraphicsEngine::sGraphics = nullptr;

namespace
{
// The vertical field of view and the depth ranges of the game's views.
constexpr double kFieldOfView = 54.0;
// gluPerspective needs a near distance above zero.
constexpr double kNear = 1.0;
constexpr double kFar = 3500.0;
constexpr double kSkyFar = 5000.0;

// Loads an object file and hangs its chain of objects under the node. An empty name means there is
// nothing to load; a file that yields nothing is only logged, so start-up goes on with an empty
// node.
void LoadInto(CBaseObject* node, const std::string& file)
{
    if (file.empty())
        return;
    if (CBaseObject* chain = MANAGER::LoadObjectFile(file))
        node->LinkNewChildren(chain);
    else
        DebugLine("The graphics engine's " + node->mName + " file \"" + file + "\" yields nothing.");
}

// Every field that cannot be read keeps the shipped value, and says so.
SGraphicsSettings ReadSettingsFile(const std::string& settingsFile)
{
    // Starts out holding the shipped values, so an unreadable file can return it as it is.
    SGraphicsSettings settings;
    std::ifstream in(PLATFORM::ResolveDataPath(settingsFile));
    if (!in)
    {
        DebugLine("Cannot read the graphics settings \"" + settingsFile + "\"; the shipped settings are used.");
        return settings;
    }
    std::vector<std::string> unread;
    settings = ReadGraphicsSettings(in, &unread);
    for (const std::string& field : unread)
        DebugLine("Graphics settings \"" + settingsFile + "\": " + field + " cannot be read; the shipped value " +
                  ShippedGraphicsValue(field) + " is used.");
    return settings;
}
}

CGraphicsEngine::CGraphicsEngine(const std::string& settingsFile, PLATFORM::WNDPROC windowProcedure)
    : CBaseObject("Graphics Engine", OBJECT_TYPE_NONE)
{
    // Registered before the files below are loaded, so objects built from them can already find
    // the engine.
    sGraphics = this;
    SetDeletable(false);

    const SGraphicsSettings settings = ReadSettingsFile(settingsFile);

    sDebugOut << "Initialized at " << settings.width << "x" << settings.height << std::endl;
    DebugLine(settings.fullscreen ? "Initialized in fullscreen mode." : "Initialized in windowed mode.");

    // The window object stays allocated even when opening fails, so a non-null mWindow does not
    // prove that a GL context exists.
    mWindow = new CGameWindow(settings.title.c_str(), windowProcedure, settings.width, settings.height, 32,
                              settings.fullscreen);
    if (!mWindow->IsOpen())
    {
        // Nothing that needs a GL context may be built now: the nodes stay
        // empty so that lookups still find them, and the owner ends the program.
        DebugLine(mWindow->Error());
        PLATFORM::ShowMessageBox(mWindow->Error());
        mShaders = MakeStore("Shaders");
        mResources = MakeStore("Resources");
        return;
    }

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_TEXTURE_2D);

    mWireframeFront = settings.wireframeFront;
    mWireframeBack = settings.wireframeBack;

    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
    glViewport(0, 0, settings.width, settings.height);
    SetPerspectiveView();

    mShaders = MakeStore("Shaders");
    LoadInto(mShaders, settings.shaderFile);
    mShadersEnabled = settings.shadersEnabled;

    // Built after the shaders, whose nodes therefore already exist while the resources load.
    mResources = MakeStore("Resources");
    LoadInto(mResources, settings.resourceFile);
}

CGraphicsEngine::~CGraphicsEngine()
{
    // Everything that holds GL objects goes while the context is still
    // current; only then is the window (and with it the context) closed.
    delete mTemplateRoot;
    mTemplateRoot = nullptr;
    // Relies on each deleted child unlinking itself, which moves mChild on to the next one.
    while (mChild)
        delete mChild;
    // The stores were children and went in the loop above, so the pointers are only cleared.
    mShaders = nullptr;
    mResources = nullptr;
    mCurrentShader = nullptr;
    delete mWindow;
    mWindow = nullptr;
    // Another engine may have registered itself since; its pointer must survive.
    if (sGraphics == this)
        sGraphics = nullptr;
}

CBaseObject* CGraphicsEngine::MakeStore(const char* name)
{
    CBaseObject* node = new CBaseObject(name, OBJECT_TYPE_NONE);
    // Clears just the active and visible bits and keeps the rest. The cast is needed because ~
    // widens the value to int.
    node->mState = static_cast<std::uint8_t>(node->mState & ~(OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE));
    node->SetDeletable(false); // the engine keeps a pointer to it
    LinkNewChildren(node);
    return node;
}

void CGraphicsEngine::Update()
{
    if (!WindowOpen())
        return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With lighting on, this lets glColor set the material colour.
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    // Resets the modelview matrix only because that is the matrix mode the view methods leave
    // selected.
    glLoadIdentity();
    glPolygonMode(GL_FRONT, mWireframeFront ? GL_LINE : GL_FILL);
    glPolygonMode(GL_BACK, mWireframeBack ? GL_LINE : GL_FILL);
    // The parent draws the whole tree, this engine last: its Draw presents.
    if (mParent)
        mParent->Draw();
}

void CGraphicsEngine::Draw()
{
    if (mWindow)
        mWindow->SwapBuffers();
}

// True means the word was recognised, even when its arguments were bad. "wireframe 1 0" draws
// front faces as lines and fills back faces; "wireframe 1" prints the usage and changes neither
// flag.
bool CGraphicsEngine::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "wireframe")
    {
        std::istringstream args(line.substr(word.size()));
        int front = 0, back = 0;
        if (args >> front >> back)
        {
            // Takes effect at the next Update, which sets the polygon modes.
            mWireframeFront = front != 0;
            mWireframeBack = back != 0;
            DebugLine("Wireframe set.");
        }
        else
        {
            DebugLine("Usage: wireframe <front 0 or 1> <back 0 or 1>");
        }
        return true;
    }
    if (word == "debug")
        return CBaseObject::Command(line);
    return false;
}

void CGraphicsEngine::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    // An indent of 3 gives 8 spaces; zero or less gives 2, so a negative value never reaches the
    // unsigned conversion.
    const std::string pad(static_cast<size_t>(indent > 0 ? indent + 1 : 1) * 2, ' ');
    const int width = mWindow ? mWindow->mWidth : 0;
    const int height = mWindow ? mWindow->mHeight : 0;
    const bool fullscreen = mWindow && mWindow->mFullscreen;
    sDebugOut << pad << "Resolution: " << width << "x" << height << (fullscreen ? " (fullscreen)" : " windowed")
              << std::endl;
}

// Null selects the fixed-function pipeline, and so does any program while shaders are disabled.
void CGraphicsEngine::Shader(CRShaderProgram* program)
{
    CRShaderProgram* wanted = mShadersEnabled ? program : nullptr;
    // Skips needless GL calls, but a glUseProgram made elsewhere goes unnoticed here.
    if (wanted == mCurrentShader)
        return;
    mCurrentShader = wanted;
    if (PLATFORM::HasGL20())
        glUseProgram(wanted ? wanted->GetProgram() : 0);
}

void CGraphicsEngine::ResizeWindow(int width, int height)
{
    if (!mWindow)
        return;
    // Sizes are kept at 1 or more, as a minimised window may report 0. The projection keeps its
    // old aspect until a view is set again.
    mWindow->mWidth = width > 0 ? width : 1;
    mWindow->mHeight = height > 0 ? height : 1;
    if (WindowOpen())
        glViewport(0, 0, mWindow->mWidth, mWindow->mHeight);
}

namespace
{
double Aspect(const CGameWindow* window)
{
    if (!window || window->mHeight <= 0)
        return 1.0;
    // The casts avoid integer division: 800 by 600 gives about 1.33, not 1.
    return static_cast<double>(window->mWidth) / static_cast<double>(window->mHeight);
}
}

void CGraphicsEngine::SetPerspectiveView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, Aspect(mWindow), kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CGraphicsEngine::SetOrthographicView()
{
    const double width = mWindow ? mWindow->mWidth : 1;
    const double height = mWindow ? mWindow->mHeight : 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that one unit is one pixel, with the origin at the top left
    // and y growing downwards.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CGraphicsEngine::BeginSkyProjection()
{
    glMatrixMode(GL_PROJECTION);
    // Saves the projection for EndSkyProjection. GL guarantees only two levels on this stack, so
    // these calls must not be nested.
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(kFieldOfView, Aspect(mWindow), kNear, kSkyFar);
    // The sky leaves no depth behind, so whatever is drawn later covers it at any distance.
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphicsEngine::EndSkyProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // glClear obeys this mask too: left off, the depth buffer would not be cleared for the next
    // frame.
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_MODELVIEW);
}

void CGraphicsEngine::BeginTransparentPass()
{
    // Depth is still tested, so opaque objects hide what lies behind them, but transparent
    // surfaces do not block one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // An alpha of 0.25 mixes a quarter of the new colour with three quarters of the old, so the
    // result depends on drawing order.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mTransparentPass = true;
}

void CGraphicsEngine::EndTransparentPass()
{
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    mTransparentPass = false;
}
}
