/*
 * Builds a closed line of world points from a grid-based data file, lays it on the terrain and
 * draws it. An object block supplies the file name and grid mapping, Build turns the records into
 * points and segments, and Lay later replaces their heights and prepares the vertices for Draw.
 * mDirty links these stages: Build sets it, a successful Lay clears it, and Draw shows nothing
 * while it is set. Laying waits for Update because it needs the current level's ground map.
 */
#include "ai/RacingLine.h"

#include "core/CurrentLevel.h"
#include "core/HeightMapData.h"
#include "core/ObjectLinks.h"
#include "platform/base/DataPath.h"

#include <GL/glew.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace AI
{
namespace
{
using V = MATH::SVector3<float>;

// The most points a line holds: far more than any track needs, and few
// enough that the float piece count below steps down exactly (a count past
// 2^24 would stop falling and the cutting would never end).
constexpr std::size_t MaxLinePoints = 1 << 16;

// Cuts one direction into pieces of about SplitLength along the ground
// plane; a remainder of exactly half a piece joins the last one. False
// (nothing appended) for a direction that is not finite or whose pieces
// would take the line past MaxLinePoints.
bool AppendSplit(V p, const V& v, std::vector<V>& points, std::vector<V>& segments)
{
    float length = v.Length();
    if (!std::isfinite(length) || points.size() >= MaxLinePoints)
        return false;
    if (length <= SplitLength)
    {
        points.push_back(p);
        segments.push_back(v);
        return true;
    }
    // A length of 26 gives x = 2.6, rounded up to 3 pieces: 10, 10 and 6. A length of 25 gives
    // exactly 2.5, which stays at 2 pieces: 10 and 15.
    const float x = length / SplitLength;
    float n = std::floor(x);
    if (x - n > 0.5f)
        n += 1.0f;
    // Tested before anything is appended, so a refused direction leaves both lists as they were.
    if (n > static_cast<float>(MaxLinePoints - points.size()))
        return false;
    // Dividing by x gives a step one SplitLength long for a level direction. The vertical part is
    // dropped, as LayOnGround sets the heights later.
    const V step(v.x / x, 0.0f, v.z / x);
    while (n > 1.0f + std::numeric_limits<float>::epsilon())
    {
        points.push_back(p);
        segments.push_back(step);
        n -= 1.0f;
        length -= SplitLength;
        p.x += step.x;
        p.z += step.z;
    }
    points.push_back(p);
    // The last piece takes what is left, from just over half a SplitLength up to one and a half.
    segments.push_back(step * (length / SplitLength));
    return true;
}

// The terrain under the current race level's ground map, whose heights are
// relative to the object the map belongs to ("Ground Map").
bool LevelGround(float x, float z, float& height)
{
    const auto* map = MANAGER::GroundMap<CORE::SHeightMapData>();
    if (!map)
        return false;
    // The map is queried relative to its owner and the owner's height is added back. With the
    // owner at (100, 5, 0), a query at x = 130 looks up 30 on the map, and a height of 2 there
    // becomes 7. Without such an owner the origin stays at zero.
    V origin(0.0f, 0.0f, 0.0f);
    if (const auto* node = MANAGER::GroundMap<CBaseObject>())
        if (const auto* owner = dynamic_cast<const CGameObject*>(node->mParent))
            origin = owner->mPosition;
    height = map->GetHeight(map->WorldToGrid(MATH::SVector2<float>(x - origin.x, z - origin.z))) + origin.y;
    return std::isfinite(height);
}
}

bool ReadLineRecords(std::istream& in, const V& dimensions, float gridSize, float scale, std::vector<V>& points,
                     std::vector<V>& segments)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(gridSize > 0.0f) || !std::isfinite(gridSize))
        return false;
    const float dims[3] = {dimensions.x, dimensions.y, dimensions.z};
    for (;;)
    {
        float p[3], v[3];
        if (!(in >> p[0] >> p[1] >> p[2] >> v[0] >> v[1] >> v[2]))
            break;
        for (int k = 0; k < 3; ++k)
        {
            // The half-cell offset puts points at cell centres. With a grid size of 10, scale 1
            // and a dimension of 200, cell 0 maps to -90 and cell 9 to 90, while a direction of 1
            // becomes 20.
            p[k] = ((p[k] + 0.5f) / gridSize - 0.5f) * scale * dims[k];
            v[k] = scale * dims[k] / gridSize * v[k];
        }
        if (!AppendSplit(V(p[0], p[1], p[2]), V(v[0], v[1], v[2]), points, segments))
            break;
    }
    return true;
}

bool LayOnGround(std::vector<V>& points, std::vector<V>& segments, const TGroundHeight& ground)
{
    if (points.empty() || !ground)
        return false;
    // Heights are collected first and applied only when every point has one, so a failure half-way
    // changes nothing.
    std::vector<float> heights(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!ground(points[i].x, points[i].z, heights[i]))
            return false;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].y = heights[i];
    segments.resize(points.size());
    for (std::size_t i = 1; i < points.size(); ++i)
        segments[i - 1] = points[i] - points[i - 1];
    // Closes the loop; a line of a single point gets a zero segment.
    segments.back() = points.front() - points.back();
    return true;
}

CRacingLine::CRacingLine() : CWorldObject("RacingLine", V(0.0f, 0.0f, 0.0f)) {}

CRacingLine::CRacingLine(std::istream& in) : CWorldObject("", V(0.0f, 0.0f, 0.0f))
{
    // The explicit class name keeps this call non-virtual, as it would be during construction
    // anyway. Build must follow, because it uses the file name and grid values read here.
    CRacingLine::ReadFile(in);
    Build();
}

// The points are copied but the drawing vertices are not, and mDirty keeps its initial true, so a
// clone lays itself again on its first update.
CRacingLine::CRacingLine(const CRacingLine& other)
    : CWorldObject(other.mName, V(0.0f, 0.0f, 0.0f)), mPoints(other.mPoints), mSegments(other.mSegments),
      mFile(other.mFile), mDimensions(other.mDimensions), mGridSize(other.mGridSize), mScale(other.mScale)
{
    mState = (mState & ~OBJECT_STATE_VISIBLE) | (other.mState & OBJECT_STATE_VISIBLE);
}

CRacingLine::~CRacingLine() = default;

// Fields are taken in a fixed order: file name, dimensions, grid size, scale, visibility. A number
// that cannot be parsed keeps its previous value.
void CRacingLine::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    if (!ReadQuoted(in, mFile))
        mFile.clear();
    auto number = [&in](float& out) {
        if (SkipToMark(in, '('))
            in.get();
        float value = 0.0f;
        // Only the fail flag is cleared on a bad number, so later fields can still be tried while
        // the end-of-file and bad flags remain.
        if (in >> value)
            out = value;
        else
            in.clear(in.rdstate() & ~std::ios::failbit);
    };
    V dimensions;
    if (SkipToMark(in, '(') && in >> dimensions)
        mDimensions = dimensions;
    else
        in.clear(in.rdstate() & ~std::ios::failbit);
    number(mGridSize);
    number(mScale);
    if (SkipToMark(in, '('))
    {
        in.get();
        // A single character is read: '0' hides the line, any other shows it, and the end of the
        // file leaves the state alone.
        const int visible = in.get();
        if (visible == '0')
            mState &= ~OBJECT_STATE_VISIBLE;
        else if (visible != EOF)
            mState |= OBJECT_STATE_VISIBLE;
    }
    SkipToBlockEnd(in);
}

void CRacingLine::Build()
{
    mPoints.clear();
    mSegments.clear();
    // Also keeps Draw from using vertices left over from an earlier line, since mLineEnds is not
    // emptied here.
    mDirty = true;
    if (mFile.empty())
        return;
    std::ifstream in(PLATFORM::ResolveDataPath(mFile));
    if (!in)
    {
        DebugLine("Racing line \"" + mName + "\": cannot open \"" + mFile + "\".");
        return;
    }
    if (!ReadLineRecords(in, mDimensions, mGridSize, mScale, mPoints, mSegments))
        DebugLine("Racing line \"" + mName + "\": the grid size must be above 0; the line stays empty.");
}

bool CRacingLine::Lay(const TGroundHeight& ground)
{
    if (!LayOnGround(mPoints, mSegments, ground))
        return false;
    mLineEnds.clear();
    mLineEnds.reserve(mPoints.size() * 2);
    const V lift(0.0f, DrawLift, 0.0f);
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        mLineEnds.push_back(mPoints[i] + lift);
        // After laying, a point plus its segment is the next point, so the pieces join up. Four
        // points give eight vertices, with the fourth pair leading back to the start.
        mLineEnds.push_back(mPoints[i] + mSegments[i] + lift);
    }
    mDirty = false;
    return true;
}

void CRacingLine::Update()
{
    // If there is no ground yet, the line stays dirty and this is tried again on the next update.
    // An empty line also stays dirty, but LayOnGround returns at once for it.
    if (mDirty)
        Lay(&LevelGround);
}

void CRacingLine::Draw()
{
    if (mLineEnds.empty() || mDirty || !IsVisible() || CORE::TransparentPass())
        return;
    // Saves the colour, enable switches, texture binding and vertex array state changed below, so
    // that the matching pops hand them back unchanged to whatever draws next.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 0.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL reads straight from mLineEnds during the draw call, so the vector must not change
    // between these two calls.
    glVertexPointer(3, GL_FLOAT, sizeof(V), mLineEnds.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(mLineEnds.size()));
    glPopClientAttrib();
    glPopAttrib();
}
}
