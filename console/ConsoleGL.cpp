/*
 * Switches between the game's GL state and a flat drawing state for the console. Entering records
 * the settings it is about to change, plus others that drawing may disturb, in one shared record,
 * then sets up blending and a pixel projection; leaving writes them back and pops the matrices.
 * The record holds one level, so entries do not nest, and a return value of true tells the caller
 * that it made the switch.
 */
#include "console/ConsoleGL.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace CONSOLE
{
namespace
{
struct SSavedState
{
    GLint viewport[4] = {0, 0, 0, 0};
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    GLboolean texture = GL_FALSE, depth = GL_FALSE, lighting = GL_FALSE, blend = GL_FALSE;
    GLint matrixMode = GL_MODELVIEW;
    GLint blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLboolean cull = GL_FALSE, colourMaterial = GL_FALSE;
    GLint shadeModel = GL_SMOOTH, boundTexture = 0;
    GLfloat colour[4] = {1, 1, 1, 1};
};

// Both are plain globals, so the state is tracked for the whole process, not per GL context.
bool gIn2D = false;
SSavedState gSaved;
}

bool In2DState() { return gIn2D; }

bool HasGLContext() { return glXGetCurrentContext() != nullptr; }

bool SwitchGLState(int mode)
{
    if (mode == GLState2D)
    {
        // A second entry would overwrite the record with the console's own settings and push the
        // matrices again, so it is refused.
        if (gIn2D)
            return false;
        gIn2D = true;
        glGetIntegerv(GL_VIEWPORT, gSaved.viewport);
        glGetIntegerv(GL_POLYGON_MODE, gSaved.polygonMode);
        if (gSaved.polygonMode[0] != GL_FILL)
            glPolygonMode(GL_FRONT, GL_FILL);
        if (gSaved.polygonMode[1] != GL_FILL)
            glPolygonMode(GL_BACK, GL_FILL);
        gSaved.texture = glIsEnabled(GL_TEXTURE_2D);
        gSaved.depth = glIsEnabled(GL_DEPTH_TEST);
        gSaved.lighting = glIsEnabled(GL_LIGHTING);
        gSaved.blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_MATRIX_MODE, &gSaved.matrixMode);
        glGetIntegerv(GL_BLEND_SRC, &gSaved.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &gSaved.blendDst);
        // Drawing the console also changes these; the game gets them back too.
        gSaved.cull = glIsEnabled(GL_CULL_FACE);
        gSaved.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
        glGetIntegerv(GL_SHADE_MODEL, &gSaved.shadeModel);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &gSaved.boundTexture);
        glGetFloatv(GL_CURRENT_COLOR, gSaved.colour);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // One unit is one pixel with the origin at the lower left: a viewport of 640 by 480 gives
        // x from 0 to 640 and y from 0 to 480.
        glOrtho(0, gSaved.viewport[2], 0, gSaved.viewport[3], -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        return true;
    }
    if (mode == GLState3D)
    {
        if (!gIn2D)
            return false;
        gIn2D = false;
        glPolygonMode(GL_FRONT, gSaved.polygonMode[0]);
        glPolygonMode(GL_BACK, gSaved.polygonMode[1]);
        gSaved.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        gSaved.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFunc(gSaved.blendSrc, gSaved.blendDst);
        gSaved.depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        gSaved.texture ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        gSaved.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        gSaved.colourMaterial ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
        glShadeModel(static_cast<GLenum>(gSaved.shadeModel));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(gSaved.boundTexture));
        glColor4fv(gSaved.colour);
        // Each pop acts on the stack of the current matrix mode, so the mode is selected first;
        // the mode found on entry goes back last.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(gSaved.matrixMode);
        return true;
    }
    return false;
}
}
