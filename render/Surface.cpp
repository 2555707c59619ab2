/*
 * Draws a flat rectangle centred on the origin of the current matrix, and lets its size be set
 * from a file block or by text commands. Both constructors fill the texture coordinates first,
 * since ReadFile and Command change only the size. Draw relies on the shader and the base class's
 * Draw being applied before the quad is sent.
 */
#include "render/Surface.h"

#include "render/RenderServices.h"

#include <GL/glew.h>

#include <sstream>

namespace GRAPHICS
{
namespace
{
const float kWhite[4] = {1, 1, 1, 1};
}

COSurface::COSurface(const std::string& name, float width, float height) : COBase(name, kWhite, nullptr)
{
    mWidth = width;
    mHeight = height;
    SetDefaultTexCoords();
}

COSurface::COSurface(std::istream& in) : COBase("", kWhite, nullptr)
{
    SetDefaultTexCoords();
    COSurface::ReadFile(in);
}

CBaseObject* COSurface::Clone()
{
    return new COSurface(*this);
}

void COSurface::SetDefaultTexCoords()
{
    mTexCoords[0] = MATH::SVector2<float>(0, 0);
    mTexCoords[1] = MATH::SVector2<float>(0, 1);
    mTexCoords[2] = MATH::SVector2<float>(1, 1);
    mTexCoords[3] = MATH::SVector2<float>(1, 0);
}

void COSurface::Draw()
{
    SERVICES::Shader(mShader);
    COBase::Draw();
    const float w = mWidth / 2, h = mHeight / 2;
    // The corners run in the same order as mTexCoords: a 200 by 100 surface pairs (-100, -50) with
    // (0, 0) and (100, 50) with (1, 1).
    const float corners[4][2] = {{-w, -h}, {-w, h}, {w, h}, {w, -h}};
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    for (int i = 0; i < 4; ++i)
    {
        glTexCoord2f(mTexCoords[i].x, mTexCoords[i].y);
        glVertex3f(corners[i][0], corners[i][1], 0.0f);
    }
    glEnd();
}

bool COSurface::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "width" || word == "height")
    {
        std::istringstream in(CommandRest(line));
        float value = 0.0f;
        // A missing or unreadable number sets the size to 0; the command still counts as handled.
        if (!(in >> value))
            value = 0.0f;
        (word == "width" ? mWidth : mHeight) = value;
        DebugLine(word == "width" ? "Width set." : "Height set.");
        return true;
    }
    return COBase::Command(line);
}

void COSurface::PrintDebug(int indent)
{
    COBase::PrintDebug(indent);
    const std::string pad = DebugIndent(indent + 1);
    sDebugOut << pad << "Width: " << mWidth << std::endl;
    sDebugOut << pad << "Height: " << mHeight << std::endl;
}

void COSurface::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    ReadGraphicsBlock(in);
    float width = 0.0f, height = 0.0f;
    // Width and height are taken together or not at all. After a failed read the stream must be
    // cleared, or SkipToBlockEnd could read nothing.
    if (in >> width >> height)
    {
        mWidth = width;
        mHeight = height;
    }
    else
    {
        in.clear();
    }
    SkipToBlockEnd(in);
}
}
