/*
 * Keeps a height map's mesh in one vertex buffer and one index buffer, cut into blocks that are
 * filled only when first needed. Prepare comes first: it lays the buffers out again for a new
 * mesh, or marks the vertices changed since the last call. Bind must follow before DrawBlock or
 * AnyAlphaAbove, because both may upload through the bound array buffer; Unbind ends the drawing.
 * Each block remembers whether it is filled, which span of its vertices is out of date and the
 * highest alpha sent.
 */
#include "render/TerrainBuffers.h"

#include "render/HeightMap.h"

#include <GL/glew.h>

#include <algorithm>

namespace GRAPHICS
{
namespace
{
// Position 3, normal 3, colour 4, texture coordinates 2, layer weights 4.
constexpr int FloatsPerVertex = 16;
// 64 bytes per vertex. The offsets below must match the order in which Send writes the floats.
constexpr GLsizei Stride = FloatsPerVertex * sizeof(float);
constexpr std::size_t NormalOffset = 3 * sizeof(float);
constexpr std::size_t ColourOffset = 6 * sizeof(float);
constexpr std::size_t TexCoordOffset = 10 * sizeof(float);
constexpr std::size_t WeightsOffset = 12 * sizeof(float);

// While a buffer is bound, OpenGL reads the pointer arguments as byte offsets into it.
const void* Offset(std::size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}
} // namespace

// The names stay 0 until Layout creates them, so an object that was never prepared makes no GL
// call here.
CTerrainBuffers::~CTerrainBuffers()
{
    if (mVertexBuffer != 0)
        glDeleteBuffers(1, &mVertexBuffer);
    if (mIndexBuffer != 0)
        glDeleteBuffers(1, &mIndexBuffer);
}

// GLEW leaves these pointers null when the driver has no buffer objects.
bool CTerrainBuffers::Available()
{
    return glGenBuffers != nullptr && glBindBuffer != nullptr && glBufferData != nullptr &&
           glBufferSubData != nullptr && glDeleteBuffers != nullptr;
}

std::size_t CTerrainBuffers::FilledBlocks() const
{
    return static_cast<std::size_t>(
        std::count_if(mBlocks.begin(), mBlocks.end(), [](const SBlock& b) { return b.filled; }));
}

// False means that the buffers cannot be used for this draw. Nothing is uploaded here: changes are
// only marked, and the vertices follow when a block is refreshed.
bool CTerrainBuffers::Prepare(COHeightMap& map, std::uint64_t meshGeneration, bool followChanges)
{
    if (!Available())
        return false;
    if (mVertexBuffer == 0 || mGeneration != meshGeneration)
    {
        Layout(map);
        mGeneration = meshGeneration;
        // Every block is sent afresh, as the map is now.
        mCursor = map.ChangeCursor();
        return mVertexBuffer != 0 && mIndexBuffer != 0;
    }
    // Changes passed over here are not replayed if following is switched on later.
    if (!followChanges)
    {
        // Blocks drawn from display lists keep what they were compiled with.
        mCursor = map.ChangeCursor();
        return true;
    }
    map.ForEachChange(mCursor, [&](const CORE::SHeightMapData::SVertexRange& r) {
        // A changed height tilts the faces round it: their normals go too.
        const int i0 = r.i0 - 1, k0 = r.k0 - 1, i1 = r.i1 + 1, k1 = r.k1 + 1;
        map.CalculateNormals(i0, k0, i1, k1);
        // The widened range may reach one vertex beyond the map; MarkDirty clamps it.
        MarkDirty(map, i0, k0, i1, k1);
    });
    return true;
}

// Each block gets its own run of vertices, so those on a shared border are stored once per block.
// Only the indices are uploaded here; the vertex storage is reserved and left for Refresh to fill.
void CTerrainBuffers::Layout(const COHeightMap& map)
{
    if (mVertexBuffer == 0)
        glGenBuffers(1, &mVertexBuffer);
    if (mIndexBuffer == 0)
        glGenBuffers(1, &mIndexBuffer);
    mBlocks.clear();
    mVerticesSent = 0;
    std::vector<std::uint32_t> indices;
    std::uint32_t vertices = 0;
    const int bs = map.mBlockSize, sx = map.mSegmentsX, sz = map.mSegmentsZ;
    // The blocks in the map's own order (see COHeightMap::Build).
    for (int bx = 0; bx < sx; bx += bs)
        for (int bz = 0; bz < sz; bz += bs)
        {
            SBlock b;
            b.i0 = bx;
            b.k0 = bz;
            b.i1 = std::min(bx + bs, sx);
            b.k1 = std::min(bz + bs, sz);
            b.firstVertex = vertices;
            b.firstIndex = static_cast<std::uint32_t>(indices.size());
            const std::uint32_t columns = static_cast<std::uint32_t>(b.k1 - b.k0 + 1);
            // One strip per row of cells, all joined into one. A first block of 2 by 2 cells has 3
            // columns and gives 0 3 1 4 2 5, the join 5 3, then 3 6 4 7 5 8: 14 indices over 9
            // vertices. The indices count from the start of the whole buffer, so blocks draw
            // without a base vertex.
            for (int i = b.i0; i < b.i1; ++i)
            {
                const std::uint32_t row = vertices + static_cast<std::uint32_t>(i - b.i0) * columns;
                if (i > b.i0)
                {
                    // Joins the rows: two repeated indices keep every strip's
                    // triangles at the parity, so the winding, they had alone.
                    indices.push_back(indices.back());
                    indices.push_back(row);
                }
                for (std::uint32_t k = 0; k < columns; ++k)
                {
                    indices.push_back(row + k);
                    indices.push_back(row + columns + k);
                }
            }
            b.indexCount = static_cast<std::uint32_t>(indices.size()) - b.firstIndex;
            vertices += static_cast<std::uint32_t>(b.i1 - b.i0 + 1) * columns;
            mBlocks.push_back(b);
        }
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * Stride, nullptr, GL_DYNAMIC_DRAW);
    // Unbound again, so that code passing client memory pointers keeps working.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Takes an inclusive vertex range in map coordinates and widens the dirty span of every filled
// block it touches.
void CTerrainBuffers::MarkDirty(const COHeightMap& map, int i0, int k0, int i1, int k1)
{
    const int bs = map.mBlockSize;
    if (bs < 1 || mBlocks.empty())
        return;
    i0 = std::max(i0, 0);
    k0 = std::max(k0, 0);
    i1 = std::min(i1, map.mSegmentsX);
    k1 = std::min(k1, map.mSegmentsZ);
    if (i0 > i1 || k0 > k1)
        return;
    // Rounded up to count a narrower last block: 5 segments in blocks of 2 make 3.
    const int blocksZ = (map.mSegmentsZ + bs - 1) / bs;
    const int blocksX = (map.mSegmentsX + bs - 1) / bs;
    // A vertex on a block border belongs to the blocks on both sides.
    const int bx0 = std::max((i0 - 1) / bs, 0), bx1 = std::min(i1 / bs, blocksX - 1);
    // With blocks of 16, vertex 16 gives 15 / 16 = 0 and 16 / 16 = 1, so both neighbours are
    // marked, while vertex 17 gives 1 twice. The limits handle the map's outer edges, which have a
    // block on one side only.
    const int bz0 = std::max((k0 - 1) / bs, 0), bz1 = std::min(k1 / bs, blocksZ - 1);
    for (int bx = bx0; bx <= bx1; ++bx)
        for (int bz = bz0; bz <= bz1; ++bz)
        {
            // Same order as in Layout: z runs fastest.
            SBlock& b = mBlocks[static_cast<std::size_t>(bx) * blocksZ + bz];
            const int ci0 = std::max(i0, b.i0), ci1 = std::min(i1, b.i1);
            const int ck0 = std::max(k0, b.k0), ck1 = std::min(k1, b.k1);
            if (!b.filled || ci0 > ci1 || ck0 > ck1)
                continue; // an unfilled block takes everything when first drawn
            const int columns = b.k1 - b.k0 + 1;
            // Positions within the block, row by row. A block keeps a single span, so unchanged
            // vertices in between are sent too: with 3 columns, a change to column 1 of rows 0 and
            // 1 gives 1 to 4.
            const int lo = (ci0 - b.i0) * columns + (ck0 - b.k0);
            const int hi = (ci1 - b.i0) * columns + (ck1 - b.k0);
            // -1 marks a clean block, so the low end needs a test while max handles the high end
            // by itself.
            b.dirtyLo = b.dirtyLo < 0 ? lo : std::min(b.dirtyLo, lo);
            b.dirtyHi = std::max(b.dirtyHi, hi);
        }
}

// Uploads the block's vertices lo to hi, both included, into the buffer bound to GL_ARRAY_BUFFER,
// which must be this object's own.
void CTerrainBuffers::Send(const COHeightMap& map, SBlock& block, int lo, int hi)
{
    const int columns = block.k1 - block.k0 + 1;
    const std::size_t count = static_cast<std::size_t>(hi - lo + 1);
    mScratch.resize(count * FloatsPerVertex);
    // The weights are used only when there is one per vertex; otherwise each vertex gets a default
    // vector.
    const bool weights = map.mLayerWeights.size() == map.mVertices.size();
    float* out = mScratch.data();
    for (int v = lo; v <= hi; ++v, out += FloatsPerVertex)
    {
        // Turns the position in the block back into a map vertex: with 3 columns, 7 is row 2,
        // column 1.
        const int index = map.VertexIndex(block.i0 + v / columns, block.k0 + v % columns);
        const MATH::SVector3<float>& p = map.mVertices[static_cast<std::size_t>(index)];
        const MATH::SVector3<float>& n = map.mNormals[static_cast<std::size_t>(index)];
        const MATH::SVector4<float>& c = map.mColors[static_cast<std::size_t>(index)];
        const MATH::SVector2<float>& t = map.mTexCoords[static_cast<std::size_t>(index)];
        const MATH::SVector4<float> w =
            weights ? map.mLayerWeights[static_cast<std::size_t>(index)] : MATH::SVector4<float>();
        const float vertex[FloatsPerVertex] = {p.x, p.y, p.z, n.x, n.y, n.z, c.x, c.y,
                                               c.z, c.w, t.x, t.y, w.x, w.y, w.z, w.w};
        std::copy(vertex, vertex + FloatsPerVertex, out);
        // Only grows during partial sends, so it is an upper limit: it may stay high after the
        // colours have faded, until the block is filled afresh.
        block.maxAlpha = std::max(block.maxAlpha, c.w);
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(block.firstVertex + lo) * Stride,
                    static_cast<GLsizeiptr>(count) * Stride, mScratch.data());
    mVerticesSent += count;
}

// The buffer must be bound before the pointer calls, as each of them records the buffer bound at
// that moment. Enabling the arrays is left to the caller. A negative location means that the
// program takes no layer weights.
void CTerrainBuffers::Bind(int weightsLocation) const
{
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glVertexPointer(3, GL_FLOAT, Stride, Offset(0));
    glNormalPointer(GL_FLOAT, Stride, Offset(NormalOffset));
    glColorPointer(4, GL_FLOAT, Stride, Offset(ColourOffset));
    glTexCoordPointer(2, GL_FLOAT, Stride, Offset(TexCoordOffset));
    if (weightsLocation >= 0)
        glVertexAttribPointer(static_cast<GLuint>(weightsLocation), 4, GL_FLOAT, GL_TRUE, Stride,
                              Offset(WeightsOffset));
}

// Brings one block up to date: everything the first time, then just the dirty span, and nothing
// when it is clean.
void CTerrainBuffers::Refresh(const COHeightMap& map, std::size_t b)
{
    if (b >= mBlocks.size())
        return;
    SBlock& block = mBlocks[b];
    if (!block.filled)
    {
        block.maxAlpha = 0.0f;
        Send(map, block, 0, (block.i1 - block.i0 + 1) * (block.k1 - block.k0 + 1) - 1);
        block.filled = true;
        block.dirtyLo = block.dirtyHi = -1;
    }
    else if (block.dirtyLo >= 0)
    {
        Send(map, block, block.dirtyLo, block.dirtyHi);
        block.dirtyLo = block.dirtyHi = -1;
    }
}

// An unknown block counts as having alpha. A filled one is refreshed first, so that pending
// changes are part of its maximum.
bool CTerrainBuffers::AnyAlphaAbove(const COHeightMap& map, std::size_t b, float threshold)
{
    if (b >= mBlocks.size())
        return true;
    SBlock& block = mBlocks[b];
    if (block.filled)
    {
        Refresh(map, b);
        return block.maxAlpha > threshold;
    }
    // An unfilled block is checked in the map's own colours, so asking about it uploads nothing.
    for (int i = block.i0; i <= block.i1; ++i)
        for (int k = block.k0; k <= block.k1; ++k)
            if (map.mColors[static_cast<std::size_t>(map.VertexIndex(i, k))].w > threshold)
                return true;
    return false;
}

void CTerrainBuffers::DrawBlock(const COHeightMap& map, std::size_t b)
{
    if (b >= mBlocks.size())
        return;
    Refresh(map, b);
    const SBlock& block = mBlocks[b];
    // The last argument is a byte offset into the index buffer: a block whose indices start at 14
    // begins at byte 56.
    glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(block.indexCount), GL_UNSIGNED_INT,
                   Offset(block.firstIndex * sizeof(std::uint32_t)));
}

// Afterwards pointer arguments are plain addresses again, as the particle drawing needs for its
// arrays.
void CTerrainBuffers::Unbind()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
}
