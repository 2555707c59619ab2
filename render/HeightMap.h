#pragma once
#include "core/HeightMapData.h"
#include "core/math/MathTypes.h"
#include "render/GraphicsObject.h"
#include "render/TerrainBuffers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CWorldObject;

namespace GRAPHICS
{
// Height-map terrain: a regular grid of vertices whose heights come from
// per-cell values, split into square blocks for drawing. The terrain's data
// and grid queries are its SHeightMapData; this part adds the mesh's
// construction (normals, texture coordinates, blocks, layers); none of those
// touch GL. Vertices take the graphics object's colour (COBase) when the map
// has no cell colours.
class COHeightMap : public COBase, public CORE::SHeightMapData
{
public:
    // One block's run of triangle strips in mIndices.
    struct SBlockRun
    {
        std::uint32_t first;       // index of the block's first strip index
        std::uint32_t strips;      // number of strips
        std::uint32_t stripLength; // indices per strip
    };

    static constexpr int DefaultBlockSize = 4;
    static constexpr std::size_t MaxLayers = 4;
    // Cells a side may have at most: the mesh is built whole, and a small
    // file can hold an image of 4096 a side (over a gigabyte of mesh).
    static constexpr int MaxSide = 1024;

    COHeightMap(const std::string& name, float sizeX, float sizeZ, int segmentsX, int segmentsZ,
                const std::vector<float>& heights);
    COHeightMap(const COHeightMap& other);
    // Reads an HMP block: graphics block, sizes, height and colour images,
    // scale, block size and up to four layers.
    explicit COHeightMap(std::istream& in);
    ~COHeightMap() override;

    void Update() override {}
    // Culled blocks of triangle strips (optionally from display lists),
    // splat layers through the map's shader, then the frame's blob shadows.
    void Draw() override;
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    void Build();
    void SetScale(float x, float y, float z);
    void CalculateNormals(int x0, int z0, int x1, int z1);
    // False (block size kept) for sizes below 1.
    bool SetBlockSize(int blockSize);

    // Gives the vertices colours from one RGBA colour per cell (cell order),
    // and recomputes the layer weights. A table of the wrong size is ignored.
    bool SetCellColours(const std::vector<MATH::SVector4<float>>& cellColours);
    // Appends a layer; false beyond the fourth.
    bool AddLayer(CRTexture* texture, const MATH::SVector4<float>& keyColour);
    int LayerIndex(const MATH::SVector4<float>& colour) const;

    // Heights from the first byte of each pixel of a grey image (an empty
    // name: one flat cell; an unreadable image: one flat cell and a line),
    // cell colours from an RGB or RGBA image of the same size (otherwise
    // ignored with a line). False when an image named was not usable.
    bool LoadImages(const std::string& heightFile, const std::string& colourFile);

    // Registers a blob shadow for this frame's draw. Casters live for the
    // frame they registered in, whether or not the map is drawn in it.
    void AddShadowCaster(CWorldObject* object);

    // The square of side 2r under a caster at local position d, laid over
    // the grid: a vertex at each grid line it crosses, corners exactly at
    // the square's, 1 unit above the ground; rows along gx of `columns`
    // vertices, one strip of 2 * columns indices per pair of rows.
    struct SShadowMesh
    {
        std::vector<MATH::SVector3<float>> vertices;
        std::vector<MATH::SVector2<float>> texCoords;
        std::vector<std::uint32_t> indices;
        std::vector<float> rowValues, columnValues;
        int rows = 0;
        int columns = 0;
    };
    // False (mesh empty) for r <= 0, non-finite input or a square wider
    // than the map.
    bool BuildShadowMesh(const MATH::SVector3<float>& d, float r, SShadowMesh& mesh) const;
    // The caster's rigid-body template radius; 0 without body or template.
    static float ShadowRadius(const CWorldObject* caster);

    int BlockCount() const { return static_cast<int>(mBoundingSpheres.size()); }

    std::vector<MATH::SVector3<float>> mNormals;
    std::vector<MATH::SVector2<float>> mTexCoords;
    std::vector<MATH::SVector4<float>> mLayerWeights;
    std::vector<std::uint32_t> mIndices;
    int mBlockSize = DefaultBlockSize;
    std::vector<unsigned int> mDisplayLists;
    // Names compiled for an earlier mesh, for the next draw to delete.
    std::vector<unsigned int> mStaleDisplayLists;
    std::vector<MATH::SSphere> mBoundingSpheres;
    std::vector<SBlockRun> mBlockRuns;
    std::vector<CWorldObject*> mShadowCasters;
    CRTexture* mShadowTexture = nullptr;
    std::vector<std::pair<CRTexture*, MATH::SVector4<float>>> mLayers;
    // Per-cell colours as last given (empty when none); kept so layer weights
    // can be recomputed when a layer is added.
    std::vector<MATH::SVector4<float>> mCellColors;
    // The frame the shadow casters were registered in.
    std::uint64_t mCasterFrame = 0;

    // Blocks that passed the frustum test in the last draw.
    int mBlocksDrawn = 0;

    // The mesh in GL buffers (made by the first draw where GL has them).
    std::unique_ptr<CTerrainBuffers> mBuffers;
    // Counts the builds of the mesh (vertices, colours, layer weights), so
    // the buffers know when theirs is out of date.
    std::uint64_t mMeshGeneration = 0;

private:
    void MeshRebuilt();
    void DrawBlocks(const MATH::SVector3<float>& origin, int weightsLocation, bool shaded);
    void DrawBlock(std::size_t block, bool buffered, int& listsCompiled);
    void DropStaleCasters();
    void DrawShadows(const MATH::SVector3<float>& origin);
    void MakeFlat();
    void ComputeLayerWeights();
    float VertexHeight(int i, int k) const;
};
}
