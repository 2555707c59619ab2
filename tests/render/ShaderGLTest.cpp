/*
 * Compiles shader files in a small GL window and checks the program, its log and its variable
 * lookups. One test runs over the shader files in the source tree, the other feeds in a broken
 * file and then probes the lookups of a working one.
 */
#include "core/DebugStream.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "render/ShaderProgram.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
// The window needs a message handler, but these tests take no input, so every message is answered
// with 0.
PLATFORM::LRESULT Ignore(PLATFORM::HWND, PLATFORM::UINT, PLATFORM::WPARAM, PLATFORM::LPARAM)
{
    return 0;
}

class ShaderGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mWindow = PLATFORM::CGLWindow::Open("shaders", &Ignore, 64, 64, 32, false, error);
        ASSERT_TRUE(mWindow) << error;
        ASSERT_TRUE(PLATFORM::HasGL20());
    }
    // Outlives the test body, so programs local to a test are destroyed while their GL context
    // still exists.
    std::unique_ptr<PLATFORM::CGLWindow> mWindow;
};
}

TEST_F(ShaderGLTest, ShippedShadersCompileAndLinkWithoutLogs)
{
    const std::filesystem::path dir = std::filesystem::path(TT_SOURCE_DIR) / "data/graphics/shaders";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        GRAPHICS::CRShaderProgram program("test", entry.path().string());
        EXPECT_NE(program.GetProgram(), 0u) << entry.path() << ": " << program.GetLog();
        // The log must be empty even when linking succeeds, so a mere compiler warning fails the
        // test too.
        EXPECT_EQ(program.GetLog(), "") << entry.path();
        ++count;
    }
    // Without this an empty directory would pass, as the loop would check nothing.
    EXPECT_GE(count, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    CORE::DrainDebugStream();
}

TEST_F(ShaderGLTest, BrokenSourcesGiveNoProgramAndUniformsAreCachedApart)
{
    const CScopedTempDir folder("shader_gl");
    const std::string path = (folder.Path() / "broken.shader").string();
    // The vertex half is valid and only the pixel half has a syntax error: one bad half is enough
    // to leave no program.
    std::ofstream(path) << "<RmGLShader PIXEL_SHADER=\"FALSE\"><![CDATA[void main() { gl_Position = ftransform(); }]]>"
                           "</RmGLShader><RmGLShader PIXEL_SHADER=\"TRUE\"><![CDATA[void main() { syntax error }]]>"
                           "</RmGLShader>";
    GRAPHICS::CRShaderProgram broken("broken", path);
    EXPECT_EQ(broken.GetProgram(), 0u);
    EXPECT_NE(broken.GetLog(), "");
    EXPECT_EQ(broken.GetUniformLocation("tex"), -1);
    std::filesystem::remove(path);

    const std::string terrain = std::string(TT_SOURCE_DIR) + "/data/graphics/shaders/terrain.shader";
    GRAPHICS::CRShaderProgram program("terrain", terrain);
    ASSERT_NE(program.GetProgram(), 0u);
    EXPECT_GE(program.GetUniformLocation("tex4"), 0);
    // Asked as a uniform first, on purpose: if both lookups shared one cache, the -1 stored here
    // would come back for the attribute below.
    EXPECT_EQ(program.GetUniformLocation("texComponents"), -1) << "an attribute is no uniform";
    EXPECT_GE(program.GetAttribLocation("texComponents"), 0) << "the attribute cache is its own";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    CORE::DrainDebugStream();
}
