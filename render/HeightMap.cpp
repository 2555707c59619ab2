/*
 * Builds a terrain mesh from a grid of per-cell heights: vertices, texture coordinates, normals,
 * and blocks of triangle strips with a bounding sphere each. Build derives these from mHeights,
 * mScale, the sizes and the segment counts, so a change to one of them reaches the mesh only
 * through another Build. Colours and texture layers take a second path, averaged from the cells
 * onto the same vertices. Vertex columns count down the x axis while cell columns count up it,
 * which is why the averaging loops mirror the column. Build, SetCellColours and
 * ComputeLayerWeights raise mMeshGeneration when they change mesh data.
 */
#include "render/HeightMap.h"

#include "render/TerrainBuffers.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace GRAPHICS
{
namespace
{
const float WhiteColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Two spaces per level. A negative level is raised to 0 first, since the cast to an unsigned size
// would turn it into a huge length.
std::string Indent(int indent)
{
    return std::string(static_cast<std::size_t>(std::max(indent, 0)) * 2, ' ');
}
}

COHeightMap::COHeightMap(const std::string& name, float sizeX, float sizeZ, int segmentsX, int segmentsZ,
                         const std::vector<float>& heights)
    : COBase(name, WhiteColour, nullptr)
{
    mSizeX = sizeX;
    mSizeZ = sizeZ;
    mSegmentsX = segmentsX;
    mSegmentsZ = segmentsZ;
    // The signs are tested before the casts: two negative counts could otherwise multiply to a
    // size that looks right.
    const bool sane = segmentsX > 0 && segmentsZ > 0 &&
                      heights.size() == static_cast<std::size_t>(segmentsX) * static_cast<std::size_t>(segmentsZ);
    if (sane)
        mHeights = heights;
    else
    {
        sDebugOut << "HEIGHTMAP: " << segmentsX << "x" << segmentsZ << " cells with " << heights.size()
                  << " heights; using one flat cell." << std::endl;
        MakeFlat();
    }
    Build();
}

// Copies the finished mesh but no GL names: the display list slots start at 0 and mBuffers stays
// empty, because names held by two maps would be deleted twice. Shadow casters and stale lists
// stay with the source as well.
COHeightMap::COHeightMap(const COHeightMap& other)
    : COBase(other), CORE::SHeightMapData(other), mNormals(other.mNormals), mTexCoords(other.mTexCoords),
      mLayerWeights(other.mLayerWeights), mIndices(other.mIndices), mBlockSize(other.mBlockSize),
      mDisplayLists(other.mDisplayLists.size(), 0u), mBoundingSpheres(other.mBoundingSpheres),
      mBlockRuns(other.mBlockRuns), mShadowTexture(other.mShadowTexture), mLayers(other.mLayers),
      mCellColors(other.mCellColors), mMeshGeneration(other.mMeshGeneration)
{
    // A map drawn from display lists gets its own slots from a fresh build.
    if (mUseDisplayList)
        Build();
}

COHeightMap::~COHeightMap()
{
    // Names exist only once a draw compiled them, so a map that was never
    // drawn makes no GL call here.
    for (unsigned int list : mDisplayLists)
        if (list != 0)
            glDeleteLists(list, 1);
    for (unsigned int list : mStaleDisplayLists)
        glDeleteLists(list, 1);
}

CBaseObject* COHeightMap::Clone()
{
    return new COHeightMap(*this);
}

// Drops the colours and weights along with the heights, as they were sized for the old grid. The
// layers stay, and Build then fills the colours from mColor and recomputes the weights for the 4
// vertices left.
void COHeightMap::MakeFlat()
{
    mSegmentsX = 1;
    mSegmentsZ = 1;
    mHeights.assign(1, 0.0f);
    mCellColors.clear();
    mColors.clear();
    mLayerWeights.clear();
}

// Only stores the size; the blocks, spheres and strips keep the old one until the next Build.
bool COHeightMap::SetBlockSize(int blockSize)
{
    if (blockSize < 1)
        return false;
    mBlockSize = blockSize;
    return true;
}

// The scaled mean of the cells that touch vertex (i, k): one at a corner of the map, two along an
// edge, four inside. With 4 segments in x, vertex column 1 touches cell columns 2 and 3, and
// column 0 touches only cell column 3.
float COHeightMap::VertexHeight(int i, int k) const
{
    // The vertex is the shared corner of up to four cells.
    double sum = 0.0;
    int count = 0;
    for (int r = k - 1; r <= k; ++r)
        for (int c = mSegmentsX - i - 1; c <= mSegmentsX - i; ++c)
            if (c >= 0 && c < mSegmentsX && r >= 0 && r < mSegmentsZ)
            {
                sum += mHeights[static_cast<std::size_t>(r) * mSegmentsX + c];
                ++count;
            }
    return count ? static_cast<float>(double(mScale.y) * sum / count) : 0.0f;
}

// Remakes the whole mesh. Unusable cells or block sizes are replaced first, so the divisions and
// block loops below never see a zero. Vertices must be complete before the normals and spheres
// that are computed from them.
void COHeightMap::Build()
{
    if (mSegmentsX <= 0 || mSegmentsZ <= 0 ||
        mHeights.size() != static_cast<std::size_t>(mSegmentsX) * static_cast<std::size_t>(mSegmentsZ))
    {
        sDebugOut << "HEIGHTMAP: " << mName << " has no usable cells; using one flat cell." << std::endl;
        MakeFlat();
    }
    if (mBlockSize < 1)
    {
        sDebugOut << "HEIGHTMAP: " << mName << " block size " << mBlockSize << " refused; using "
                  << DefaultBlockSize << "." << std::endl;
        mBlockSize = DefaultBlockSize;
    }

    mVertices.clear();
    mNormals.clear();
    mTexCoords.clear();
    mIndices.clear();
    mBoundingSpheres.clear();
    mBlockRuns.clear();

    const int sx = mSegmentsX, sz = mSegmentsZ;
    const double wx = double(mScale.x) * mSizeX;
    const double wz = double(mScale.z) * mSizeZ;
    const double dx = wx / sx, dz = wz / sz;
    const std::size_t count = static_cast<std::size_t>(VertexCount());
    mVertices.reserve(count);
    mTexCoords.reserve(count);
    // The tables are filled with i outside and k inside, and this order must agree with
    // VertexIndex, through which they are read later.
    for (int i = 0; i <= sx; ++i)
        for (int k = 0; k <= sz; ++k)
        {
            const float x = static_cast<float>(wx * 0.5 - i * dx);
            const float z = static_cast<float>(wz * -0.5 + k * dz);
            mVertices.emplace_back(x, VertexHeight(i, k), z);
            // Divides by the unscaled size, so scaling the map extends the texture range instead
            // of stretching it: at x scale 2, u runs from 1.5 at i = 0 to -0.5 at the far side. A
            // size of 0 gives the middle, 0.5.
            const float u = mSizeX != 0.0f ? static_cast<float>(double(x) / mSizeX + 0.5) : 0.5f;
            const float v = mSizeZ != 0.0f ? static_cast<float>(double(z) / mSizeZ + 0.5) : 0.5f;
            mTexCoords.emplace_back(u, v);
        }

    CalculateNormals(0, 0, sx, sz);

    // Colours and weights do not depend on height or scale, so they survive a rebuild as long as
    // the vertex count still matches.
    if (mColors.size() != count)
        mColors.assign(count, mColor);
    if (!mLayers.empty() && mLayerWeights.size() != count)
        ComputeLayerWeights();

    // Blocks: columns of block size cells, the last one clipped when the
    // segment count is not a multiple of it.
    const int bs = mBlockSize;
    // With 10 segments and block size 4, blocks start at 0, 4 and 8, and the last is 2 cells wide.
    // Neighbouring blocks share their border vertices, since iEnd and kEnd are included.
    for (int bx = 0; bx < sx; bx += bs)
    {
        const int iEnd = std::min(bx + bs, sx);
        for (int bz = 0; bz < sz; bz += bs)
        {
            const int kEnd = std::min(bz + bs, sz);
            double cx = 0, cy = 0, cz = 0;
            int n = 0;
            for (int i = bx; i <= iEnd; ++i)
                for (int k = bz; k <= kEnd; ++k)
                {
                    const MATH::SVector3<float>& p = mVertices[VertexIndex(i, k)];
                    cx += p.x;
                    cy += p.y;
                    cz += p.z;
                    ++n;
                }
            // The centre is the mean of the block's vertices and the radius reaches the farthest
            // one. The sphere therefore holds all the block's triangles, though it need not be the
            // smallest that does.
            MATH::SSphere s;
            s.centre = MATH::SVector3<float>(float(cx / n), float(cy / n), float(cz / n));
            double r2 = 0.0;
            for (int i = bx; i <= iEnd; ++i)
                for (int k = bz; k <= kEnd; ++k)
                    r2 = std::max(r2, (mVertices[VertexIndex(i, k)] - s.centre).LengthSquaredD());
            s.radius = static_cast<float>(std::sqrt(r2));
            mBoundingSpheres.push_back(s);

            // One strip per cell column, zigzagging between vertex columns i and i + 1. A full 4
            // by 4 block has 4 strips of 10 indices, 40 in all, and strip s starts at first + s *
            // stripLength.
            SBlockRun run;
            run.first = static_cast<std::uint32_t>(mIndices.size());
            run.strips = static_cast<std::uint32_t>(iEnd - bx);
            run.stripLength = static_cast<std::uint32_t>(2 * (kEnd - bz + 1));
            for (int i = bx; i < iEnd; ++i)
                for (int k = bz; k <= kEnd; ++k)
                {
                    mIndices.push_back(static_cast<std::uint32_t>(VertexIndex(i, k)));
                    mIndices.push_back(static_cast<std::uint32_t>(VertexIndex(i + 1, k)));
                }
            mBlockRuns.push_back(run);
        }
    }

    // Compiled blocks belong to the old mesh. Build runs without GL (on the
    // loader thread too), so their names are handed to the next draw to free.
    for (unsigned int list : mDisplayLists)
        if (list != 0)
            mStaleDisplayLists.push_back(list);
    // One empty slot per block, so the slots keep the same indices as mBoundingSpheres and
    // mBlockRuns.
    mDisplayLists.assign(mBoundingSpheres.size(), 0u);
    MarkAllChanged();
    MeshRebuilt();
}

// One Build may count more than once, as ComputeLayerWeights also calls this; the amount of the
// rise means nothing.
void COHeightMap::MeshRebuilt()
{
    ++mMeshGeneration;
}

// Recomputes the normals of the vertices in the given range, both ends included and clamped to the
// grid. Moving a vertex also tilts the triangles of its neighbours, so the range must reach one
// vertex beyond those moved. Does nothing while the vertex table does not fit the grid.
void COHeightMap::CalculateNormals(int x0, int z0, int x1, int z1)
{
    const int sx = mSegmentsX, sz = mSegmentsZ;
    const std::size_t count = static_cast<std::size_t>(VertexCount());
    if (mVertices.size() != count)
        return;
    if (mNormals.size() < count)
        mNormals.resize(count);
    const int iLo = std::max(x0, 0), iHi = std::min(x1, sx);
    const int kLo = std::max(z0, 0), kHi = std::min(z1, sz);
    for (int i = iLo; i <= iHi; ++i)
        for (int k = kLo; k <= kHi; ++k)
        {
            const MATH::SVector3<float>& p = mVertices[VertexIndex(i, k)];
            auto to = [&](int ii, int kk) { return mVertices[VertexIndex(ii, kk)] - p; };
            // The cross products are added unnormalized, so larger triangles weigh more. Their
            // operand order makes flat ground point up: (-1,0,0) x (-1,0,1) gives (0,1,0). The
            // tests on i and k leave out triangles beyond the map's edge.
            MATH::SVector3<float> sum;
            if (i > 0 && k > 0)
            {
                const auto a = to(i - 1, k), b = to(i - 1, k - 1), c = to(i, k - 1);
                sum += MATH::Cross(a, b);
                sum += MATH::Cross(b, c);
            }
            if (i < sx && k > 0)
                sum += MATH::Cross(to(i, k - 1), to(i + 1, k));
            if (i > 0 && k < sz)
                sum += MATH::Cross(to(i, k + 1), to(i - 1, k));
            if (i < sx && k < sz)
            {
                const auto d = to(i + 1, k), f = to(i + 1, k + 1), e = to(i, k + 1);
                sum += MATH::Cross(d, f);
                sum += MATH::Cross(f, e);
            }
            sum.Normalize();
            mNormals[VertexIndex(i, k)] = sum;
        }
}

// The scale is baked into the vertices, so they are all made again from mHeights.
void COHeightMap::SetScale(float x, float y, float z)
{
    mScale = MATH::SVector3<float>(x, y, z);
    Build();
}

// Averages the colours of the touching cells, alpha included, into each vertex, using the same
// neighbours as VertexHeight. A vertex between two red and two blue cells gets half of each.
bool COHeightMap::SetCellColours(const std::vector<MATH::SVector4<float>>& cellColours)
{
    if (cellColours.size() != mHeights.size())
    {
        sDebugOut << "HEIGHTMAP: " << mName << " colour table of " << cellColours.size() << " cells does not match "
                  << mHeights.size() << " height cells; ignored." << std::endl;
        return false;
    }
    mCellColors = cellColours;
    const int sx = mSegmentsX, sz = mSegmentsZ;
    mColors.assign(static_cast<std::size_t>(VertexCount()), MATH::SVector4<float>());
    for (int i = 0; i <= sx; ++i)
        for (int k = 0; k <= sz; ++k)
        {
            double s[4] = {0, 0, 0, 0};
            int n = 0;
            for (int r = k - 1; r <= k; ++r)
                for (int c = sx - i - 1; c <= sx - i; ++c)
                    if (c >= 0 && c < sx && r >= 0 && r < sz)
                    {
                        const MATH::SVector4<float>& col = mCellColors[static_cast<std::size_t>(r) * sx + c];
                        s[0] += col.x;
                        s[1] += col.y;
                        s[2] += col.z;
                        s[3] += col.w;
                        ++n;
                    }
            if (n)
                mColors[VertexIndex(i, k)] =
                    MATH::SVector4<float>(float(s[0] / n), float(s[1] / n), float(s[2] / n), float(s[3] / n));
        }
    // Layers are matched against cell colours, so new colours make the old weights wrong.
    if (!mLayers.empty())
        ComputeLayerWeights();
    MarkAllChanged();
    MeshRebuilt();
    return true;
}

// The limit comes from the weights, which have one vector component per layer. Adding a layer
// recomputes them all, because cells that had fallen back to layer 0 may match the new key.
bool COHeightMap::AddLayer(CRTexture* texture, const MATH::SVector4<float>& keyColour)
{
    if (mLayers.size() >= MaxLayers)
    {
        sDebugOut << "HEIGHTMAP: " << mName << " takes at most " << MaxLayers << " layers; layer ignored."
                  << std::endl;
        return false;
    }
    mLayers.emplace_back(texture, keyColour);
    ComputeLayerWeights();
    return true;
}

// The first matching key wins when two layers share a colour. A colour with no layer falls back to
// 0, so each cell always counts towards some layer.
int COHeightMap::LayerIndex(const MATH::SVector4<float>& colour) const
{
    for (std::size_t i = 0; i < mLayers.size(); ++i)
        if (mLayers[i].second == colour)
            return static_cast<int>(i);
    return 0;
}

// Each weight is the share of a vertex's touching cells that belong to that layer, so the four add
// up to 1. Three cells of layer 0 and one of layer 2 give (0.75, 0, 0.25, 0). Without layers the
// table is left empty.
void COHeightMap::ComputeLayerWeights()
{
    mLayerWeights.clear();
    if (mLayers.empty())
        return;
    const int sx = mSegmentsX, sz = mSegmentsZ;
    const bool haveColours = mCellColors.size() == mHeights.size();
    mLayerWeights.assign(static_cast<std::size_t>(VertexCount()), MATH::SVector4<float>());
    for (int i = 0; i <= sx; ++i)
        for (int k = 0; k <= sz; ++k)
        {
            double w[4] = {0, 0, 0, 0};
            int n = 0;
            for (int r = k - 1; r <= k; ++r)
                for (int c = sx - i - 1; c <= sx - i; ++c)
                    if (c >= 0 && c < sx && r >= 0 && r < sz)
                    {
                        // Without cell colours every cell counts as layer 0.
                        const int layer =
                            haveColours ? LayerIndex(mCellColors[static_cast<std::size_t>(r) * sx + c]) : 0;
                        // The index must stay below 4, which holds because AddLayer stops at
                        // MaxLayers.
                        w[layer] += 1.0;
                        ++n;
                    }
            if (n)
                mLayerWeights[VertexIndex(i, k)] =
                    MATH::SVector4<float>(float(w[0] / n), float(w[1] / n), float(w[2] / n), float(w[3] / n));
        }
    MeshRebuilt();
}

bool COHeightMap::Command(const std::string& line)
{
    if (CommandWord(line) == "scale")
    {
        std::istringstream in(line.size() > 5 ? line.substr(5) : std::string());
        float x, y, z;
        if (!(in >> x >> y >> z))
        {
            DebugLine("Usage: scale x y z");
            // Bad arguments still count as handled, so the base class is not asked and the scale
            // stays as it was.
            return true;
        }
        SetScale(x, y, z);
        DebugLine("Scaling set.");
        return true;
    }
    if (CommandWord(line) == "checksum")
    {
        // Two machines' maps compared by one line each: the colours as the
        // network carries them (one byte per component) and the painted count.
        std::uint32_t hash = 2166136261u;
        int painted = 0;
        for (const MATH::SVector4<float>& c : mColors)
        {
            for (float v : {c.x, c.y, c.z, c.w})
            {
                // NaN and infinity become 0, since clamp lets NaN through and converting it to a
                // byte is undefined. Adding 0.5 rounds to the nearest byte: 0.5 becomes 128.
                const float unit = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
                // Each step feeds on the previous hash, so the order of the vertices counts as
                // well as their colours.
                hash = (hash ^ static_cast<std::uint8_t>(unit * 255.0f + 0.5f)) * 16777619u;
            }
            // Adds 1 for a vertex whose alpha is above 0.
            painted += c.w > 0.0f;
        }
        std::ostringstream text;
        text << "Paint checksum: " << std::hex << std::uppercase << hash << std::dec << " over " << mColors.size()
             << " vertices, " << painted << " painted";
        DebugLine(text.str());
        return true;
    }
    return COBase::Command(line);
}

void COHeightMap::PrintDebug(int indent)
{
    COBase::PrintDebug(indent);
    const std::string pad = Indent(indent + 1);
    sDebugOut << pad << "Width: " << mSizeX << " units/" << mSegmentsX << " segments\n";
    sDebugOut << pad << "Depth: " << mSizeZ << " units/" << mSegmentsZ << " segments\n";
    sDebugOut << pad << "Scaling: " << mScale << "\n";
}
}
