/*
 * Loads meshes encoded in memory and checks what the loader makes of them: axes, winding, normals,
 * radius and frames, and the empty mesh left by bytes that do not hold together. Tests that need
 * odd bytes encode a good mesh first, then overwrite or cut it at known offsets. The last test
 * reads model files from the runtime directory instead and checks that the projectile's triangles
 * face outwards.
 */
#include "core/DebugStream.h"
#include "core/ObjectFile.h"
#include "render/Model.h"
#include "tools/md3/Md3Writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using TOOLS::SMd3Mesh;

namespace
{
// Two triangles sharing an edge, the shared corner split at a texture seam.
SMd3Mesh Quad()
{
    SMd3Mesh m;
    m.name = "quad";
    // Vertices 1 and 3 both lie at (1, 0, 0) with different texture coordinates, so the two
    // triangles share that corner by position and not by index.
    m.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, -1, 0, 1}, {1, 0, 0, 0.5f, 0.5f}, {1, 0, -1, 1, 1}};
    m.triangles = {0, 1, 2, 3, 4, 2};
    return m;
}

// Copies the bytes instead of casting the pointer, since a field may start at an address that is
// not aligned for 32 bits.
std::uint32_t Read32(const std::vector<std::uint8_t>& b, size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void Write32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}
}

TEST(Model, ConvertsAxesWindingNormalsAndRadius)
{
    SMd3Mesh mesh = Quad();
    mesh.vertices.push_back({3, 4, 0, 0, 0}); // farthest: radius 5
    mesh.extraFrames.push_back(mesh.vertices);
    GRAPHICS::CRModel model("m", "");
    CORE::DrainDebugStream();
    ASSERT_TRUE(model.LoadBytes(TOOLS::EncodeMd3(mesh)));
    EXPECT_EQ(model.Vertices().size(), 12u) << "every frame is kept";
    EXPECT_FLOAT_EQ(model.GetRadius(), 5.0f);
    EXPECT_EQ(model.Vertices()[2], (MATH::SVector3<float>(0, 0, -1)));
    ASSERT_EQ(model.Indices().size(), 6u);
    EXPECT_EQ(model.Indices()[0], 2u);
    EXPECT_EQ(model.Indices()[2], 0u) << "each triangle's corners are reversed";
    // Seam: vertices 1 and 3 share a position and so a normal.
    EXPECT_EQ(model.Normals()[1], model.Normals()[3]);
    // The quad lies in the plane y = 0, so its normals point along y; the sign is left open here.
    EXPECT_NEAR(std::fabs(model.Normals()[0].y), 1.0f, 1e-6f);
    // A vertex no triangle touches gets the up vector.
    EXPECT_EQ(model.Normals()[5], (MATH::SVector3<float>(0, 1, 0)));
}

TEST(Model, StoredStepsBecomeUnitsWithYUp)
{
    SMd3Mesh mesh;
    mesh.vertices = {{1, -2, 1, 0, 0}};  // written as file (512, -512... ) and read back
    GRAPHICS::CRModel model("m", "");
    ASSERT_TRUE(model.LoadBytes(TOOLS::EncodeMd3(mesh)));
    // File (512, 1024, -512) would be game (1, -1, -2): check the writer's inverse.
    std::vector<std::uint8_t> bytes = TOOLS::EncodeMd3(mesh);
    // The surface starts right after the 108-byte header, and its field at 100 gives the offset of
    // the vertex records, counted from the surface's own start.
    const size_t verts = 108 + Read32(bytes, 108 + 100);
    // Divided by 512 the steps are (1, 2, -1); the file's third value becomes y and its second,
    // negated, becomes z.
    const std::int16_t raw[3] = {512, 1024, -512};
    std::memcpy(bytes.data() + verts, raw, 6);
    ASSERT_TRUE(model.LoadBytes(bytes));
    EXPECT_EQ(model.Vertices()[0], (MATH::SVector3<float>(1, -1, -2)));
    CORE::DrainDebugStream();
}

TEST(Model, MalformedFilesLeaveAnEmptyMesh)
{
    const std::vector<std::uint8_t> good = TOOLS::EncodeMd3(Quad());
    struct Case
    {
        const char* what;
        size_t offset; // 0: truncate instead
        std::uint32_t value;
        size_t truncateTo;
    };
    const size_t s = 108;
    // Some counts and offsets are large enough to wrap in 32 bits: 0x40000000 triangles of 12
    // bytes give 0x300000000, whose low 32 bits are 0, and 108 + 0xFFFFFFF0 becomes 92. A bounds
    // check done in 32 bits could let them through.
    const Case cases[] = {
        {"empty file", 0, 0, 0},
        {"header cut", 0, 0, 50},
        {"surface cut", 0, 0, 150},
        {"vertex records cut", 0, 0, good.size() - 4},
        {"surface offset beyond the file", 100, 0x7FFFFFF0, 0},
        {"no frames", s + 72, 0, 0},
        {"huge vertex count", s + 80, 0xFFFFFFFF, 0},
        {"huge triangle count", s + 84, 0x40000000, 0},
        {"triangle offset beyond", s + 88, 0xFFFFFFF0, 0},
        {"texture offset beyond", s + 96, 0x10000000, 0},
        {"vertex index out of range", s + 108, 99, 0},
        {"negative vertex index", s + 112, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bytes = good;
        if (c.offset)
            Write32(bytes, c.offset, c.value);
        else
            bytes.resize(c.truncateTo);
        GRAPHICS::CRModel model("m", "");
        EXPECT_FALSE(model.LoadBytes(bytes)) << c.what;
        EXPECT_TRUE(model.Vertices().empty() && model.Indices().empty() && model.Normals().empty()) << c.what;
        EXPECT_EQ(model.GetRadius(), 0.0f) << c.what;
    }
    CORE::DrainDebugStream();
}

// A directory opens like a file and fails only when read; the file's "\"
// names "/". It is an unreadable model like any other, never a thrown error.
TEST(Model, ADirectoryIsAnUnreadableModel)
{
    CORE::DrainDebugStream();
    GRAPHICS::CRModel model("Folder", TT_SOURCE_DIR);
    EXPECT_FALSE(model.Load(TT_SOURCE_DIR));
    EXPECT_TRUE(model.Vertices().empty());
    EXPECT_NE(CORE::DrainDebugStream().find("Cannot open the model"), std::string::npos);

    // The block breaks off before its closing bracket, and an object is expected all the same.
    std::istringstream in("[MDR[BAd\"\"N A]\"\\\"");
    CBaseObject* loaded = MANAGER::LoadObjectText(in);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(static_cast<GRAPHICS::CRModel*>(loaded)->Indices().empty());
    delete loaded;
    CORE::DrainDebugStream();
}

TEST(Model, DebugPrintCountsAllFrames)
{
    SMd3Mesh mesh = Quad();
    mesh.extraFrames.push_back(mesh.vertices);
    GRAPHICS::CRModel model("Car", "");
    model.LoadBytes(TOOLS::EncodeMd3(mesh));
    // Drops whatever loading printed, since the next comparison is of the whole text.
    CORE::DrainDebugStream();
    model.PrintDebug(0);
    EXPECT_EQ(CORE::DrainDebugStream(), "Car\n  Source: \n  Vertices: 10\n");
}

TEST(Model, GeneratedModelsFaceOutwards)
{
    // The projectile is a sphere about the origin: every front face (counter-
    // clockwise after loading) must point away from the centre.
    GRAPHICS::CRModel model("shot", std::string(TT_RUNTIME_DIR) + "/data/models/projectile.md3");
    // Without this check an empty model would pass the loop below without a single comparison.
    ASSERT_FALSE(model.Indices().empty());
    const auto& v = model.Vertices();
    const auto& idx = model.Indices();
    for (size_t t = 0; t < idx.size(); t += 3)
    {
        const auto n = MATH::Cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]);
        // The sum of the corners is three times the triangle's centre; the dot product is judged
        // by its sign alone, so no division is needed.
        MATH::SVector3<float> centre = v[idx[t]];
        centre += v[idx[t + 1]];
        centre += v[idx[t + 2]];
        const double dot = double(n.x) * centre.x + double(n.y) * centre.y + double(n.z) * centre.z;
        // Zero is accepted for a triangle without area, whose cross product is the zero vector.
        EXPECT_GE(dot, 0.0) << "triangle " << t / 3;
    }
    EXPECT_NEAR(model.GetRadius(), 0.5f, 0.01f);
    for (const char* name : {"car", "turret", "powerup", "prop"})
    {
        GRAPHICS::CRModel other(name, std::string(TT_RUNTIME_DIR) + "/data/models/" + name + ".md3");
        EXPECT_FALSE(other.Indices().empty()) << name;
    }
    CORE::DrainDebugStream();
}
