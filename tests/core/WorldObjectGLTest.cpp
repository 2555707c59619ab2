/*
 * Draws world and HUD objects into a real OpenGL window and checks where they land by reading
 * single pixels back. The fixture opens the window, sets up a view of one unit per pixel and
 * clears it to black, so a lit pixel can only come from the white square a test links to its
 * object. Tests then draw, wait with glFinish and sample points inside and outside the expected
 * area.
 */
#include "core/HUDObject.h"
#include "core/WorldObject.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "render/GraphicsObject.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace PLATFORM;

namespace
{
constexpr int SIZE = 200;

LRESULT Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProc(window, message, w, l);
}

// A white 10 x 10 square from its owner's origin towards +x and +y.
class CSquare : public GRAPHICS::COBase
{
public:
    CSquare() : COBase("Square", kWhite, nullptr) {}
    void Draw() override
    {
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(10, 0);
        glVertex2f(10, 10);
        glVertex2f(0, 10);
        glEnd();
    }
    static constexpr float kWhite[4] = {1, 1, 1, 1};
};

class WorldObjectGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mWindow = CGLWindow::Open("World object test", &Procedure, SIZE, SIZE, 32, false, error);
        // The GL calls below need the context that comes with the window, so a failed open ends
        // the set-up here and the test body is not run.
        ASSERT_TRUE(mWindow) << error;
        // One unit per pixel, origin in the middle.
        glViewport(0, 0, SIZE, SIZE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -100, 100, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Whether the pixel at scene point (x, y) is lit.
    static bool Lit(int x, int y)
    {
        unsigned char pixel[4] = {};
        // glReadPixels counts from the lower left corner: scene point (40, 10) is pixel (140,
        // 110), so x and y must stay within -100 to 99.
        glReadPixels(x + SIZE / 2, y + SIZE / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0] > 128;
    }

    std::unique_ptr<CGLWindow> mWindow;
};
}

TEST_F(WorldObjectGLTest, WorldObjectPlacesItsGraphicsByPositionScaleAndAngles)
{
    CWorldObject obj("car", MATH::SVector3<float>(50, 0, 0));
    obj.mScale = 2.0f;
    obj.mAngle = MATH::SVector3<float>(0, 0, static_cast<float>(M_PI / 2));
    obj.LinkNewChildren(new CSquare());
    obj.Draw();
    glFinish();
    // Scaled to 20 x 20, turned a quarter about z: x in [30, 50], y in [0, 20].
    EXPECT_TRUE(Lit(40, 10));
    // Scaled but unturned, the square would cover x in [50, 70] and this point would be lit.
    EXPECT_FALSE(Lit(60, 10)) << "not drawn unturned";
    EXPECT_FALSE(Lit(40, -10));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "the matrix is popped";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WorldObjectGLTest, GraphicsOfTheOtherPassAreNotDrawn)
{
    CWorldObject obj("glass", MATH::SVector3<float>(0, 0, 0));
    auto* square = new CSquare();
    square->mTransparent = true;
    obj.LinkNewChildren(square);
    obj.Draw(); // the opaque pass: no graphics engine has begun a transparent one
    glFinish();
    // The middle of the square, lit if it had been drawn.
    EXPECT_FALSE(Lit(5, 5));
}

TEST_F(WorldObjectGLTest, HUDObjectTranslatesScalesAndTurnsInThePlane)
{
    CHUDObject hud("meter", MATH::SVector2<float>(-50, -50));
    hud.mScale = MATH::SVector2<float>(2, 1);
    hud.LinkNewChildren(new CSquare());
    hud.Draw();
    glFinish();
    // x in [-50, -30], y in [-50, -40].
    EXPECT_TRUE(Lit(-35, -45));
    // Lit only if the two scales were swapped, giving x in [-50, -40] and y in [-50, -30].
    EXPECT_FALSE(Lit(-45, -35));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
