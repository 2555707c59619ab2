#include "platform/GLWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// A video driver without OpenGL: the window cannot be made, and that is
// reported instead of carrying on without a context.
TEST(GLWindowFailure, NoOpenGLDriverGivesNullAndAReason)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto window = PLATFORM::CGLWindow::Open("x", nullptr, 320, 240, 32, false, error);
    ::unsetenv("SDL_VIDEODRIVER");
    EXPECT_FALSE(window);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(PLATFORM::HasGL20());
}
