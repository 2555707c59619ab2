/*
 * Draws an image on a square that always faces the viewer. Both constructors load the texture
 * first and compile the display list second, because the list records the texture's GL name at
 * that moment; DrawAt then only replays the list. Building and drawing both need a current GL
 * context.
 */
#include "render/Billboard.h"

#include "render/GameWorld.h"
#include "render/RenderServices.h"
#include "render/Texture.h"

#include <GL/glew.h>

namespace GRAPHICS
{
// Spheres keep pointers to their billboards: a billboard refuses "delete".
CRBillboard::CRBillboard(const std::string& name, const std::string& imageFile) : CBaseObject(name)
{
    SetDeletable(false);
    mTexture = new CRTexture("Fake Texture", imageFile);
    BuildDisplayList();
}

CRBillboard::CRBillboard(std::istream& in) : CBaseObject("")
{
    SetDeletable(false);
    CRBillboard::ReadFile(in);
    BuildDisplayList();
}

CRBillboard::~CRBillboard()
{
    if (mDisplayList != 0)
        glDeleteLists(mDisplayList, 1);
    delete mTexture;
}

void CRBillboard::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    std::string file;
    ReadQuoted(in, file);
    delete mTexture;
    mTexture = new CRTexture("Fake Texture", file);
    SkipToBlockEnd(in);
}

void CRBillboard::BuildDisplayList()
{
    if (mDisplayList != 0)
        glDeleteLists(mDisplayList, 1);
    // glGenLists returns 0 when it fails; DrawAt then draws nothing.
    mDisplayList = glGenLists(1);
    if (mDisplayList == 0)
        return;
    glNewList(mDisplayList, GL_COMPILE);
    glEnable(GL_ALPHA_TEST);
    // Fragments with alpha of 0.3 or less are dropped entirely.
    glAlphaFunc(GL_GREATER, 0.3f);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, mTexture ? mTexture->mGLName : 0);
    glBegin(GL_QUADS);
    // Images are stored top row first (t = 0), so the top row goes to the
    // upper edge of the square and sprites stand upright.
    glTexCoord2f(0, 1);
    glVertex3f(-0.5f, -0.5f, 0);
    glTexCoord2f(1, 1);
    glVertex3f(0.5f, -0.5f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-0.5f, 0.5f, 0);
    glEnd();
    glEnable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEndList();
}

void CRBillboard::DrawAt(const MATH::SVector3<float>& position, float size)
{
    CGameWorld* world = SERVICES::CurrentGameWorld();
    if (!world || mDisplayList == 0)
        return;
    // Only the centre goes through the modelview. Loading the identity afterwards drops the
    // camera's rotation, which keeps the square parallel to the screen.
    const MATH::SVector4<float> eye = world->mModelview * MATH::SVector4<float>(position.x, position.y, position.z, 1.0f);
    glLoadIdentity();
    glTranslatef(eye.x, eye.y, eye.z);
    // size is the edge length: 4 puts the corners at -2 and 2.
    glScalef(size, size, size);
    glCallList(mDisplayList);
}
}
