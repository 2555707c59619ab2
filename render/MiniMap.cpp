/*
 * Draws the minimap on top of its surface picture: first the paint map's vertex colours as a
 * single textured quad, then a rotated icon for each blip queued this frame. The paint travels
 * from the height map's colours through a reused byte buffer into a GL texture, and a stored
 * change cursor limits later sends to what changed. Blips go from AddBlip into a list that Draw
 * empties, placed by the ground map's grid. Reading and commands share one size check, which
 * bounds the texture that drawing may create.
 */
#include "render/MiniMap.h"

#include "core/CurrentLevel.h"
#include "core/GameTimer.h"
#include "core/ObjectLinks.h"
#include "core/WorldObject.h"
#include "core/math/Checked.h"
#include "render/HeightMap.h"
#include "render/RaceLinks.h"
#include "render/RenderServices.h"
#include "render/Texture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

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

// The texture name, cursor and queued blips are deliberately not copied. Sharing the name would
// make both destructors delete one GL texture; starting at 0, the copy creates its own on its
// first draw with paint.
COMiniMapSurface::COMiniMapSurface(const COMiniMapSurface& other)
    : COSurface(other), mBlipTextures(other.mBlipTextures)
{
}

// Once paint has been drawn, destruction needs the GL context current on the calling thread.
COMiniMapSurface::~COMiniMapSurface()
{
    // Only a minimap that drew paint has a texture, so others make no GL call.
    if (mPaintTexture != 0)
        glDeleteTextures(1, &mPaintTexture);
}

void COMiniMapSurface::FindBlipTextures()
{
    // Slots 1, 3 and 4 stay null, although AddBlip accepts those kinds; DrawBlip copes with a null
    // entry.
    mBlipTextures.fill(nullptr);
    mBlipTextures[0] = FindTextureDeep("LocalPlayerBlip");
    mBlipTextures[2] = FindTextureDeep("MiniMapBlip");
}

// On refusal out keeps its old value, so callers must test the result before using it.
bool COMiniMapSurface::SaneSide(float side, int& out)
{
    const std::optional<int> whole = MATH::CheckedInt(side, 0, static_cast<int>(MaxSide));
    if (whole)
        out = *whole;
    return whole.has_value();
}

namespace
{
std::string SideRange()
{
    return "between 0 and " + std::to_string(static_cast<int>(COMiniMapSurface::MaxSide));
}
}

void COMiniMapSurface::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    COSurface::ReadFile(in);
    SkipToBlockEnd(in);
    int side = 0;
    if (!SaneSide(mWidth, side) || !SaneSide(mHeight, side))
    {
        // The message is built before the sides are cleared, so it reports the refused size. One
        // bad side clears both.
        std::ostringstream line;
        line << "Minimap \"" << mName << "\": a size of " << mWidth << " x " << mHeight << " is not " << SideRange()
             << "; it is not drawn.";
        DebugLine(line.str());
        mWidth = mHeight = 0.0f;
    }
}

bool COMiniMapSurface::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "width" || word == "height")
    {
        // The number is only peeked at in a separate stream; an accepted line goes on whole to the
        // base class, which sets the size. "width 5000" stops here, "width 300" passes.
        std::istringstream in(CommandRest(line));
        float value = 0.0f;
        int side = 0;
        // No number sets 0, as on any surface.
        if (in >> value && !SaneSide(value, side))
        {
            DebugLine("The minimap's " + word + " must be " + SideRange() + "; it stays as it was.");
            // True marks the line as handled, though nothing changed.
            return true;
        }
    }
    return COSurface::Command(line);
}

// Called by both AddBlip and Draw, so whichever runs first in a new frame clears the list. Blips
// must therefore be added under the same frame number as the draw that shows them.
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
    // DrawBlip indexes the textures by kind and reads the object without further tests, so bad
    // entries have to be stopped here.
    if (blip.kind < 0 || blip.kind >= BlipKinds || !blip.object)
        return;
    mBlips.push_back(blip);
}

MATH::SVector2<float> COMiniMapSurface::GridToMap(const MATH::SVector2<float>& grid) const
{
    // Grid x runs against world x, so it is subtracted to put larger world x on the right. At
    // width 200, grid x 0 lands at 100 and grid x 200 at -100.
    return MATH::SVector2<float>(mWidth * 0.5f - grid.x, grid.y - mHeight * 0.5f);
}

float COMiniMapSurface::HeadingAngle(const MATH::SVector3<float>& heading)
{
    MATH::SVector3<float> v(heading.x, 0.0f, heading.z);
    const float length = v.Length();
    // A vertical heading has no length on the ground and cannot be normalised; the negated test
    // also catches NaN.
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0.0f;
    v.Normalize();
    // Heading +x gives 180 degrees, +z gives 90 + 180 = 270, and -z gives -270.
    float angle = MATH::Angle(v, MATH::SVector3<float>(1, 0, 0)) + kPi;
    if (v.z < 0.0f)
        angle = -angle;
    return angle;
}

int COMiniMapSurface::PaintVertex(const COHeightMap& paint, int column, int row)
{
    // Columns run against the vertex index: with 100 segments, column 0 shows vertex 100, column
    // 100 shows vertex 0, and column 101 falls outside.
    const int i = paint.mSegmentsX - column;
    if (column < 0 || row < 0 || i < 0 || row > paint.mSegmentsZ)
        return -1;
    const int index = paint.VertexIndex(i, row);
    return index >= 0 && static_cast<size_t>(index) < paint.mColors.size() ? index : -1;
}

// Texel (c, r) is the paint map's vertex shown at column c and row r, its
// alpha halved; clear where the minimap reaches past the paint map.
void COMiniMapSurface::SendPaintTexels(const COHeightMap& paint, int c0, int r0, int c1, int r1)
{
    // Both ends are inclusive. Changes may lie wholly past a texture smaller than the map: columns
    // 80 to 90 on a 50-texel width clamp to 80 to 49, and nothing is sent.
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, mTextureWidth - 1);
    r1 = std::min(r1, mTextureHeight - 1);
    if (c0 > c1 || r0 > r1)
        return;
    const int columns = c1 - c0 + 1;
    mTexels.resize(static_cast<size_t>(columns) * static_cast<size_t>(r1 - r0 + 1) * 4);
    unsigned char* out = mTexels.data();
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c, out += 4)
        {
            const int index = PaintVertex(paint, c, r);
            if (index < 0)
            {
                // The buffer still holds bytes of earlier sends, so clear texels must be written
                // too.
                std::fill(out, out + 4, static_cast<unsigned char>(0));
                continue;
            }
            const MATH::SVector4<float>& colour = paint.mColors[static_cast<size_t>(index)];
            out[0] = byte(colour.x);
            out[1] = byte(colour.y);
            out[2] = byte(colour.z);
            // Full alpha 1 becomes 0.5 x 255 = 127.5, rounded to 128.
            out[3] = byte(colour.w * 0.5f);
        }
    // Writes to whichever texture is bound, so UpdatePaintTexture binds its own first.
    glTexSubImage2D(GL_TEXTURE_2D, 0, c0, r0, columns, r1 - r0 + 1, GL_RGBA, GL_UNSIGNED_BYTE, mTexels.data());
}

void COMiniMapSurface::UpdatePaintTexture(COHeightMap& paint, int width, int height)
{
    // A cursor ahead of the map's own cannot belong to its present change log, so that case also
    // resends everything.
    const bool fresh = mPaintTexture == 0 || mPaintSource != &paint || width != mTextureWidth ||
                       height != mTextureHeight || mPaintCursor > paint.ChangeCursor();
    if (mPaintTexture == 0)
        glGenTextures(1, &mPaintTexture);
    glBindTexture(GL_TEXTURE_2D, mPaintTexture);
    if (fresh)
    {
        mPaintSource = &paint;
        // Set before the send, because SendPaintTexels clamps to these sizes.
        mTextureWidth = width;
        mTextureHeight = height;
        // GL's default minifying filter expects mipmaps; with only level 0 supplied, the texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        mPaintCursor = paint.ChangeCursor();
        SendPaintTexels(paint, 0, 0, width - 1, height - 1);
        return;
    }
    // Vertex i shows in column segments X - i.
    paint.ForEachChange(mPaintCursor, [&](const CORE::SHeightMapData::SVertexRange& v) {
        // Mirroring swaps the ends: with 100 segments, vertices 10 to 12 become columns 88 to 90.
        SendPaintTexels(paint, paint.mSegmentsX - v.i1, v.k0, paint.mSegmentsX - v.i0, v.k1);
    });
}

void COMiniMapSurface::DrawPaint(COHeightMap& paint, int mapWidth, int mapHeight)
{
    // Column c shows vertex (segments X - c) and row r vertex row r: cells
    // past the grid stay clear, so the texture ends with the grid.
    const int width = std::min(mapWidth, paint.mSegmentsX + 1);
    const int height = std::min(mapHeight, paint.mSegmentsZ + 1);
    if (width <= 0 || height <= 0)
        return;
    // Remembered so that texturing is left as it was found.
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    UpdatePaintTexture(paint, width, height);
    // Texel (c, r) covers the unit square round (c - hw, r - hh), where the
    // paint point of that cell lies.
    const float x0 = -static_cast<float>(static_cast<int>(mWidth * 0.5f)) - 0.5f;
    const float y0 = -static_cast<float>(static_cast<int>(mHeight * 0.5f)) - 0.5f;
    // One unit per texel: at minimap width 200, x0 is -100.5, so texel 0 is centred on -100.
    const float x1 = x0 + static_cast<float>(width), y1 = y0 + static_cast<float>(height);
    glColor4f(1, 1, 1, 1);
    // The blips' winding, which faces the HUD's camera.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!texturing)
        glDisable(GL_TEXTURE_2D);
}

void COMiniMapSurface::DrawBlip(const SBlip& blip, const COHeightMap& ground) const
{
    CRTexture* texture = mBlipTextures[static_cast<size_t>(blip.kind)];
    // Binding 0 for a missing picture keeps the previous blip's texture from being used.
    glBindTexture(GL_TEXTURE_2D, texture ? texture->mGLName : 0);

    // The grid is relative to the map, so the position of the map's owner is taken off first.
    MATH::SVector3<float> d = blip.object->mPosition;
    if (const auto* owner = dynamic_cast<const CGameObject*>(ground.mParent))
        d -= owner->mPosition;
    const MATH::SVector2<float> centre = GridToMap(ground.WorldToGrid(MATH::SVector2<float>(d.x, d.z)));
    // Leaving before glPushMatrix keeps the matrix stack balanced.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;

    // Stays zero when the object has no body orientation, which gives angle 0.
    MATH::SVector3<float> heading(0, 0, 0);
    if (MATH::SMatrix16 orientation; CORE::GetBodyOrientation(blip.object->mPhysicsObject, orientation))
        heading = orientation * MATH::SVector3<float>(1, 0, 0);
    const float angle = HeadingAngle(heading);

    const float s = blip.size;
    glPushMatrix();
    glTranslatef(centre.x, centre.y, 0.0f);
    // 0.31830987 is 1/pi, turning radians into degrees. Rotating after the translate call spins
    // the icon about its own centre.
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
    int width = 0, height = 0;
    COHeightMap* paint = MANAGER::PaintMap<COHeightMap>();
    if (paint && SaneSide(mWidth, width) && SaneSide(mHeight, height))
        DrawPaint(*paint, width, height);
    const COHeightMap* ground = MANAGER::GroundMap<COHeightMap>();
    while (!mBlips.empty())
    {
        // Copied because pop_back destroys the entry. Blips are drawn newest first, and are
        // removed even without a ground map, so a second draw in the same frame shows none.
        const SBlip blip = mBlips.back();
        mBlips.pop_back();
        if (ground)
            DrawBlip(blip, *ground);
    }
}
}
