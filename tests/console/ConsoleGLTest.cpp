/*
 * Draws the console over a frame in an OpenGL window and checks that the state it found is back
 * afterwards. SGLState::Read takes a snapshot of the current context, ExpectSame compares two
 * snapshots field by field, and Pixel shows where the console has painted. The test opens the
 * window first, sets up a 3D frame and takes one snapshot, then holds it against the state after
 * drawing the open console and again after drawing the closed one.
 */
#include "ConsoleTestSupport.h"

#include "console/Console.h"
#include "console/ConsoleSkin.h"
#include "core/DebugStream.h"
#include "platform/GLWindow.h"

#include <GL/gl.h>

#include <array>

using namespace CONSOLE;
using namespace CONSOLETEST;

namespace
{
// Message handler for the window: it answers each message with 0, since the test sends its keys
// straight to the console.
PLATFORM::LRESULT Ignore(PLATFORM::HWND, PLATFORM::UINT, PLATFORM::WPARAM, PLATFORM::LPARAM) { return 0; }

// Only the state listed here is watched. A new field must be filled in Read and compared in
// ExpectSame, or a change to it goes unnoticed.
struct SGLState
{
    GLboolean depth, lighting, blend, texture, cull, colourMaterial;
    GLint matrixMode, polygon[2], blendSrc, blendDst, shade, bound;
    GLfloat projection[16], modelview[16], colour[4];

    static SGLState Read()
    {
        // Zeroed first, because a query that fails writes nothing and would leave its field
        // undefined.
        SGLState s{};
        s.depth = glIsEnabled(GL_DEPTH_TEST);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.blend = glIsEnabled(GL_BLEND);
        s.texture = glIsEnabled(GL_TEXTURE_2D);
        s.cull = glIsEnabled(GL_CULL_FACE);
        s.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        // OpenGL returns two values here, one for front and one for back faces.
        glGetIntegerv(GL_POLYGON_MODE, s.polygon);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        glGetIntegerv(GL_SHADE_MODEL, &s.shade);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        return s;
    }
};

// Expectations rather than assertions, so one run lists each field that differs.
void ExpectSame(const SGLState& a, const SGLState& b)
{
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.lighting, b.lighting);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.cull, b.cull);
    EXPECT_EQ(a.colourMaterial, b.colourMaterial);
    EXPECT_EQ(a.matrixMode, b.matrixMode);
    EXPECT_EQ(a.polygon[0], b.polygon[0]);
    EXPECT_EQ(a.polygon[1], b.polygon[1]);
    EXPECT_EQ(a.blendSrc, b.blendSrc);
    EXPECT_EQ(a.blendDst, b.blendDst);
    EXPECT_EQ(a.shade, b.shade);
    EXPECT_EQ(a.bound, b.bound);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(a.projection[i], b.projection[i]);
        EXPECT_FLOAT_EQ(a.modelview[i], b.modelview[i]);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(a.colour[i], b.colour[i]);
}

// OpenGL counts y from the bottom of the window, so a row given from the top has to be turned
// round by the caller.
std::array<unsigned char, 4> Pixel(int x, int y)
{
    std::array<unsigned char, 4> p{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}
}

TEST(ConsoleGL, DrawnOverAFrameRestoresTheStateItFound)
{
    CTempDir dir;
    // The console loads its fonts and skin through paths relative to the working folder, so they
    // must be in place before it is built.
    fs::copy(fs::path(TT_RUNTIME_DIR) / "data/console", "data/console", fs::copy_options::recursive);
    CConsoleLog::ForgetStarted();
    std::string error;
    auto window = PLATFORM::CGLWindow::Open("console", &Ignore, 320, 240, 32, false, error);
    // Nothing below can work without a context, so a missing window ends the test here.
    ASSERT_TRUE(window) << error;
    glViewport(0, 0, 320, 240);

    CConsole console(320, 240);
    ASSERT_TRUE(gConsole->Skin().Loaded());
    // Codes ^0 to ^6 take turns over forty lines, so drawing meets changes of code as well as
    // wrapped text.
    for (int i = 0; i < 40; ++i)
        LibPrint(gConsole, "^%d line %d with some words to wrap around the narrow window", i % 7, i);
    gConsole->Toggle();
    // The literal is split after \xAC because the following b is a hex digit and would become part
    // of the escape. The cast below keeps such a character from turning into a negative key.
    for (const char* text : {"typed", "\xAC" "b+bold\xAC" "i+italic"})
        for (const char* c = text; *c; ++c)
            gConsole->Key(static_cast<unsigned char>(*c), 0, 0);

    // A 3D frame's state, which the console must hand back unchanged.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Neither matrix is left as the identity, so one that was reset and not restored would show.
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    const SGLState before = SGLState::Read();

    console.Draw();
    gConsole->MouseMove(20, 20); // hover the corner: its highlight is drawn too
    gConsoleVariables->SetInt("skin_gridmode", -1);
    console.Draw();
    // One check after both draws covers them together, for errors as well as for the state.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectSame(SGLState::Read(), before);

    // The window covers its rectangle (x 30 .. 290 at 320 wide); the frame's
    // left of it and the screen's bottom-left corner stay as cleared.
    glFinish();
    // The middle column, 60 rows below the top edge. The frame was cleared to white, so a red
    // value under 250 means something was drawn there.
    const auto inside = Pixel(160, 240 - 60);
    EXPECT_LT(inside[0], 250);
    const auto outside = Pixel(2, 2);
    EXPECT_EQ(outside[0], 255);
    EXPECT_EQ(outside[1], 255);

    // Closed, only the notice lines are drawn, and the state is kept as well.
    gConsole->Close();
    console.Draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectSame(SGLState::Read(), before);
    CORE::DrainDebugStream();
}
