#include "render/MiniMap.h"

#include "core/CurrentLevel.h"
#include "core/GameTimer.h"
#include "core/ObjectLinks.h"
#include "core/WorldObject.h"
#include "render/HeightMap.h"
#include "render/RaceLinks.h"
#include "render/RenderServices.h"
#include "render/Texture.h"

#include <GL/glew.h>

#include <cmath>

namespace GRAPHICS
{
namespace
{
constexpr float kPi = 3.1415927f;
} // namespace

COMiniMapSurface::COMiniMapSurface(const std::string& name, float width, float height)
    : COSurface(name, width, height)
{
    FindBlipTextures();
}

COMiniMapSurface::COMiniMapSurface(std::istream& in) : COSurface("", 0, 0)
{
    COMiniMapSurface::ReadFile(in);
    FindBlipTextures();
}

COMiniMapSurface::COMiniMapSurface(const COMiniMapSurface& other)
    : COSurface(other), mBlipTextures(other.mBlipTextures)
{
}

void COMiniMapSurface::FindBlipTextures()
{
    mBlipTextures.fill(nullptr);
    mBlipTextures[0] = FindTextureDeep("LocalPlayerBlip");
    mBlipTextures[2] = FindTextureDeep("MiniMapBlip");
}

void COMiniMapSurface::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    COSurface::ReadFile(in);
    SkipToBlockEnd(in);
}

void COMiniMapSurface::DropStaleBlips()
{
    const std::uint64_t frame = TIMER::CGameTimer::FrameNumber();
    if (mBlipFrame != frame)
    {
        mBlips.clear();
        mBlipFrame = frame;
    }
}

void COMiniMapSurface::AddBlip(const SBlip& blip)
{
    DropStaleBlips();
    if (blip.kind < 0 || blip.kind >= BlipKinds || !blip.object)
        return;
    mBlips.push_back(blip);
}

MATH::SVector2<float> COMiniMapSurface::GridToMap(const MATH::SVector2<float>& grid) const
{
    return MATH::SVector2<float>(mWidth * 0.5f - grid.x, grid.y - mHeight * 0.5f);
}

float COMiniMapSurface::HeadingAngle(const MATH::SVector3<float>& heading)
{
    MATH::SVector3<float> v(heading.x, 0.0f, heading.z);
    const float length = v.Length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0.0f;
    v.Normalize();
    float angle = MATH::Angle(v, MATH::SVector3<float>(1, 0, 0)) + kPi;
    if (v.z < 0.0f)
        angle = -angle;
    return angle;
}

int COMiniMapSurface::PaintVertex(const COHeightMap& paint, int column, int row)
{
    const int i = paint.mSegmentsX - column;
    if (column < 0 || row < 0 || i < 0 || row > paint.mSegmentsZ)
        return -1;
    const int index = paint.VertexIndex(i, row);
    return index >= 0 && static_cast<size_t>(index) < paint.mColors.size() ? index : -1;
}

void COMiniMapSurface::DrawPaint(const COHeightMap& paint) const
{
    const int width = static_cast<int>(mWidth);
    const int height = static_cast<int>(mHeight);
    const int hw = static_cast<int>(mWidth * 0.5f);
    const int hh = static_cast<int>(mHeight * 0.5f);
    glPointSize(1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_POINTS);
    for (int r = 0; r < height; ++r)
    {
        for (int c = 0; c < width; ++c)
        {
            const int index = PaintVertex(paint, c, r);
            if (index < 0)
                continue;
            const MATH::SVector4<float>& colour = paint.mColors[static_cast<size_t>(index)];
            glColor4f(colour.x, colour.y, colour.z, colour.w * 0.5f);
            glVertex2i(c - hw, r - hh);
        }
    }
    glEnd();
}

void COMiniMapSurface::DrawBlip(const SBlip& blip, const COHeightMap& ground) const
{
    CRTexture* texture = mBlipTextures[static_cast<size_t>(blip.kind)];
    glBindTexture(GL_TEXTURE_2D, texture ? texture->mGLName : 0);

    MATH::SVector3<float> d = blip.object->mPosition;
    if (const auto* owner = dynamic_cast<const CGameObject*>(ground.mParent))
        d -= owner->mPosition;
    const MATH::SVector2<float> centre = GridToMap(ground.WorldToGrid(MATH::SVector2<float>(d.x, d.z)));
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;

    MATH::SVector3<float> heading(0, 0, 0);
    if (MATH::SMatrix16 orientation; CORE::GetBodyOrientation(blip.object->mPhysicsObject, orientation))
        heading = orientation * MATH::SVector3<float>(1, 0, 0);
    const float angle = HeadingAngle(heading);

    const float s = blip.size;
    glPushMatrix();
    glTranslatef(centre.x, centre.y, 0.0f);
    glRotatef(angle * 180.0f * 0.31830987f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glColor3fv(blip.colour);
    glTexCoord2f(0, 1);
    glVertex2f(-s, s);
    glTexCoord2f(1, 1);
    glVertex2f(s, s);
    glTexCoord2f(1, 0);
    glVertex2f(s, -s);
    glTexCoord2f(0, 0);
    glVertex2f(-s, -s);
    glEnd();
    glPopMatrix();
}

void COMiniMapSurface::Draw()
{
    COSurface::Draw();
    DropStaleBlips();
    if (const COHeightMap* paint = MANAGER::PaintMap<COHeightMap>())
        DrawPaint(*paint);
    const COHeightMap* ground = MANAGER::GroundMap<COHeightMap>();
    while (!mBlips.empty())
    {
        const SBlip blip = mBlips.back();
        mBlips.pop_back();
        if (ground)
            DrawBlip(blip, *ground);
    }
}
}
