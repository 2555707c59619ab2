// The racing line drawn over the ground it was laid on: every pixel of it
// shows blue, none lets the ground through, and the drawer leaves the GL
// state as it found it.
#include "ai/RacingLine.h"
#include "core/BaseObject.h"
#include "platform/MessageBox.h"
#include "render/GraphicsEngine.h"
#include "tests/core/CoreTestSupport.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace
{
constexpr int W = 320, H = 240;

// A slope over a crest, as on real terrain: a straight piece of the line
// between two points laid on the ground runs a little under the crest, and
// its depth and the ground's differ in every pixel.
float Ground(float x, float z)
{
    return 0.3f * x + 0.2f * z - 0.004f * x * x;
}

class RacingLineGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTemp.emplace("line_gl", std::initializer_list<const char*>{"data/graphics"});
        std::ofstream("data/graphics/resources.obt") << "\n";
        std::ofstream("data/graphics/graphicsinit.dat")
            << "TITLE: [Line test]\nRESOLUTION: [" << W << "," << H << "]\nFULLSCREEN: [0]\n\n"
            << "WIREFRAME: [0 0]\n\nSHADERS: [data/graphics/shaders.obt] 0\n"
            << "RESOURCES: [data/graphics/resources.obt]\n";
        PLATFORM::SetMessageBoxSink([this](const std::string& text, const std::string&) { mBoxes += text + "\n"; });
        mRoot = new CBaseObject("System", OBJECT_TYPE_MANAGER);
        // An X server that has just reset may refuse the first window.
        for (int attempt = 0; attempt < 20 && !mEngine; ++attempt)
        {
            mEngine = new GRAPHICS::CGraphicsEngine("data/graphics/graphicsinit.dat", nullptr);
            if (!mEngine->WindowOpen())
            {
                delete mEngine;
                mEngine = nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ASSERT_NE(mEngine, nullptr) << mBoxes;
        mRoot->LinkNewChildren(mEngine);
    }

    void TearDown() override
    {
        delete mRoot;
        PLATFORM::SetMessageBoxSink({});
        mTemp.reset();
        CORE::DrainDebugStream();
    }

    std::optional<CScopedTempDir> mTemp;
    std::string mBoxes;
    CBaseObject* mRoot = nullptr;
    GRAPHICS::CGraphicsEngine* mEngine = nullptr;
};
}

TEST_F(RacingLineGLTest, TheGroundNeverShowsThroughTheLine)
{
    AI::CRacingLine line;
    for (float x = -60.0f; x < 60.0f; x += AI::SplitLength)
    {
        line.mPoints.emplace_back(x, 0.0f, 0.0f);
        line.mSegments.emplace_back(AI::SplitLength, 0.0f, 0.0f);
    }
    ASSERT_TRUE(line.Lay([](float x, float z, float& h) {
        h = Ground(x, z);
        return true;
    }));

    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(W) / H, 1.0, 3500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 60, 80, 0, 0, 0, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The ground in grey, as the terrain is drawn: triangles of a grid.
    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GL_TRIANGLES);
    for (float x = -100.0f; x < 100.0f; x += 8.0f)
        for (float z = -100.0f; z < 100.0f; z += 8.0f)
        {
            const float xs[6] = {x, x, x + 8, x + 8, x, x + 8}, zs[6] = {z, z + 8, z, z, z + 8, z + 8};
            for (int i = 0; i < 6; ++i)
                glVertex3f(xs[i], Ground(xs[i], zs[i]), zs[i]);
        }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    line.Draw();

    // Its state came back.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.1f);
    EXPECT_FLOAT_EQ(colour[3], 0.4f);

    // Along the drawn path, column by column: every column the line crosses
    // holds a blue pixel and no grey one stands in its place.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    int columns = 0, blue = 0;
    for (float x = -55.0f; x <= 45.0f; x += 0.5f)
    {
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(x, Ground(x, 0.0f), 0.0, model, projection, viewport, &wx, &wy, &wz);
        const int px = static_cast<int>(wx), py = static_cast<int>(wy);
        if (px < 0 || px >= W || py < 4 || py >= H - 4)
            continue;
        ++columns;
        bool found = false;
        for (int dy = -4; dy <= 4 && !found; ++dy)
        {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(py + dy) * W + px) * 4];
            found = p[2] > 200 && p[0] < 60 && p[1] < 60;
        }
        blue += found ? 1 : 0;
    }
    ASSERT_GT(columns, 100);
    EXPECT_EQ(blue, columns) << "the ground hides the line in " << columns - blue << " of " << columns << " places";
}
