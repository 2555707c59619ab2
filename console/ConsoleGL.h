#pragma once

namespace CONSOLE
{
enum : int
{
    GLState2D = 2, // enter the console's 2D drawing state
    GLState3D = 3  // leave it, restoring what was found
};

// Switches the 2D drawing state shared by the window, the fonts and the skin.
// Asking for the state already current returns false and changes nothing, so
// only the caller that entered the 2D state leaves it.
bool SwitchGLState(int mode);
bool In2DState();

// True when a GL context is current on this thread (textures may be freed).
bool HasGLContext();
}
