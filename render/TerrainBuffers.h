#pragma once
#include "core/math/MathTypes.h"

#include <cstdint>
#include <vector>

namespace GRAPHICS
{
class COHeightMap;

// A height map's mesh in GL buffers, for drawing without sending the
// vertices every frame. The vertices are laid out block by block (a block's
// vertices contiguous, the vertices on a border between blocks held once per
// block), all attributes of a vertex side by side; each block is one
// triangle strip (its rows joined by degenerate triangles, which draw
// nothing). A block is filled the first time it is drawn; afterwards only the
// vertices that the map's change log names are sent again
// (glBufferSubData of one range per changed block) before the block's next
// draw.
//
// GL thread only; the names are made at the first Prepare and freed by the
// destructor, so an object that never drew makes no GL call. Needs GL 1.5
// buffer objects (Available()).
class CTerrainBuffers
{
public:
    CTerrainBuffers() = default;
    CTerrainBuffers(const CTerrainBuffers&) = delete;
    CTerrainBuffers& operator=(const CTerrainBuffers&) = delete;
    ~CTerrainBuffers();

    static bool Available();

    // Lays the buffers out for the map's blocks (and empties them) when the
    // map's mesh is not the one they hold; then, with followChanges, takes
    // the map's new changes, recomputing the normals round them. False when
    // the buffers could not be made.
    bool Prepare(COHeightMap& map, std::uint64_t meshGeneration, bool followChanges);
    // Binds the buffers and points the fixed-function arrays (and, when
    // weightsLocation >= 0, the layer weights attribute) at them.
    void Bind(int weightsLocation) const;
    // Sends what block b lacks (all of it at first, then its changed
    // vertices).
    void Refresh(const COHeightMap& map, std::size_t b);
    // Whether any vertex of block b may have an alpha above the threshold:
    // an unfilled block is looked up in the map (and left unfilled when
    // none has); a filled one answers from the largest alpha it was sent
    // with, an upper bound once its vertices change.
    bool AnyAlphaAbove(const COHeightMap& map, std::size_t b, float threshold);
    // Refreshes block b, then draws it as its one strip.
    void DrawBlock(const COHeightMap& map, std::size_t b);
    // Binds no buffer again, so client arrays work as before.
    static void Unbind();

    // Blocks filled so far, and vertices sent since the buffers were laid
    // out (both for tests and figures).
    std::size_t FilledBlocks() const;
    std::uint64_t VerticesSent() const { return mVerticesSent; }

private:
    struct SBlock
    {
        int i0, k0, i1, k1;            // the block's vertices, corners included
        std::uint32_t firstVertex;     // in the vertex buffer
        std::uint32_t firstIndex;      // in the index buffer
        std::uint32_t indexCount;
        bool filled = false;
        int dirtyLo = -1, dirtyHi = -1; // block-local vertices to send again
        float maxAlpha = 0.0f;
    };

    void Layout(const COHeightMap& map);
    void MarkDirty(const COHeightMap& map, int i0, int k0, int i1, int k1);
    void Send(const COHeightMap& map, SBlock& block, int lo, int hi);

    unsigned int mVertexBuffer = 0;
    unsigned int mIndexBuffer = 0;
    std::uint64_t mGeneration = 0;
    std::uint64_t mCursor = 0;
    std::uint64_t mVerticesSent = 0;
    std::vector<SBlock> mBlocks;
    // Reused between sends, so drawing allocates nothing once grown.
    std::vector<float> mScratch;
};
}
