/*
 * Turns a model file in the MD3 layout into plain arrays and draws them with OpenGL. Load reads
 * the whole file and hands the bytes to LoadBytes, which checks offsets, counts and indices
 * against the buffer before it fills a member, so a rejected file leaves an empty mesh. The
 * vertices of all frames are kept, but the normals, the radius and the indices concern the first
 * frame alone, and that is the frame Draw shows.
 */
#include "render/Model.h"

#include "platform/base/ByteReader.h"
#include "platform/base/DataPath.h"

#include <GL/glew.h>

#include <map>
#include <tuple>

namespace GRAPHICS
{
namespace
{
// Bytes that must follow the surface's start. The last header field read in LoadBytes ends at byte
// 104, so the fixed seeks stay inside.
constexpr size_t HEADER_SIZE = 108;
constexpr float UNITS_PER_STEP = 1.0f / 512.0f;

// Counts beyond these are taken for a corrupt file.
constexpr std::uint32_t MAX_COUNT = 1u << 20;

using TPositionKey = std::tuple<float, float, float>;
}

CRModel::CRModel(const std::string& name, const std::string& file) : CBaseObject(name, OBJECT_TYPE_NONE)
{
    // The result is not needed here: after a failed load the object still exists with an empty
    // mesh, and Draw does nothing.
    Load(file);
}

CRModel::CRModel(std::istream& in) : CBaseObject("", OBJECT_TYPE_NONE)
{
    CRModel::ReadFile(in);
}

void CRModel::Clear()
{
    mTexCoords.clear();
    mVertices.clear();
    mNormals.clear();
    mIndices.clear();
    mRadius = 0.0f;
}

bool CRModel::Load(const std::string& file)
{
    // Kept even when the load fails, so PrintDebug still names the file that was asked for.
    mSourceFile = file;
    std::string text;
    if (!PLATFORM::ReadDataFile(file, text))
    {
        Clear();
        DebugLine("Cannot open the model \"" + file + "\".");
        return false;
    }
    if (!LoadBytes(std::vector<std::uint8_t>(text.begin(), text.end())))
    {
        DebugLine("The model \"" + file + "\" is malformed; it is left empty.");
        return false;
    }
    return true;
}

bool CRModel::LoadBytes(const std::vector<std::uint8_t>& bytes)
{
    Clear();
    PLATFORM::CByteReader file(bytes.data(), bytes.size());
    if (!file.Seek(100))
        return false;
    const std::uint32_t surface = file.U32LE();
    // The order of the tests matters: with a surface offset beyond the end, the unsigned
    // subtraction would wrap to a huge size and pass.
    if (file.Failed() || surface > bytes.size() || bytes.size() - surface < HEADER_SIZE)
        return false;

    PLATFORM::CByteReader header(bytes.data() + surface, bytes.size() - surface);
    header.Seek(72);
    const std::uint32_t frames = header.U32LE();
    header.Seek(80);
    const std::uint32_t vertexCount = header.U32LE();
    const std::uint32_t triangleCount = header.U32LE();
    const std::uint32_t triangleOffset = header.U32LE();
    header.Skip(4);
    const std::uint32_t texCoordOffset = header.U32LE();
    const std::uint32_t vertexOffset = header.U32LE();
    // One frame is the minimum because the normals and the radius come from the first vertexCount
    // entries of mVertices. The product is formed in 64 bits: 2^20 frames of 2^20 vertices would
    // wrap to 0 in 32 bits and pass.
    if (header.Failed() || frames < 1 || frames > MAX_COUNT || vertexCount > MAX_COUNT || triangleCount > MAX_COUNT ||
        static_cast<std::uint64_t>(frames) * vertexCount > MAX_COUNT)
        return false;

    const size_t remaining = bytes.size() - surface;
    // Offsets count from the surface's start. Subtracting instead of adding rules out overflow:
    // with 1000 bytes remaining, offset 900 leaves 100, so 8 triangles (96 bytes) fit and 9 (108
    // bytes) do not.
    auto fits = [remaining](std::uint64_t offset, std::uint64_t size) { return offset <= remaining && size <= remaining - offset; };
    if (!fits(triangleOffset, std::uint64_t(triangleCount) * 12) || !fits(texCoordOffset, std::uint64_t(vertexCount) * 8) ||
        !fits(vertexOffset, std::uint64_t(frames) * vertexCount * 8))
        return false;

    PLATFORM::CByteReader tris(bytes.data() + surface + triangleOffset, size_t(triangleCount) * 12);
    std::vector<std::uint32_t> triangles(size_t(triangleCount) * 3);
    for (std::uint32_t& index : triangles)
    {
        const std::int32_t i = tris.S32LE();
        // An index must point into the first frame, as the normal pass and Draw use it without
        // another check. This is the last test that can reject the file, and the mesh arrays are
        // still empty here.
        if (i < 0 || static_cast<std::uint32_t>(i) >= vertexCount)
            return false;
        index = static_cast<std::uint32_t>(i);
    }

    PLATFORM::CByteReader st(bytes.data() + surface + texCoordOffset, size_t(vertexCount) * 8);
    mTexCoords.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        const float s = st.F32LE();
        const float t = st.F32LE();
        mTexCoords.emplace_back(s, t);
    }

    PLATFORM::CByteReader verts(bytes.data() + surface + vertexOffset, size_t(frames) * vertexCount * 8);
    mVertices.reserve(size_t(frames) * vertexCount);
    for (std::uint64_t i = 0; i < std::uint64_t(frames) * vertexCount; ++i)
    {
        const float x = verts.S16LE() * UNITS_PER_STEP;
        const float y = verts.S16LE() * UNITS_PER_STEP;
        const float z = verts.S16LE() * UNITS_PER_STEP;
        // The last two of a vertex's eight bytes are not used; the normals are computed from the
        // triangles instead.
        verts.Skip(2);
        // The file's z axis becomes up and its y axis becomes -z, a rotation that mirrors nothing.
        // Stored steps of (256, 512, 1024) give (0.5, 2, -1).
        mVertices.emplace_back(x, z, -y);
    }

    // Smooth normals: every triangle touching a position adds its (area
    // weighted) face normal to it, so vertices split at a texture seam match.
    std::map<TPositionKey, MATH::SVector3<float>> sums;
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        const auto& p0 = mVertices[triangles[t]];
        const auto& p1 = mVertices[triangles[t + 1]];
        const auto& p2 = mVertices[triangles[t + 2]];
        // The cross product is twice as long as the triangle's area is large, which gives the
        // weighting. Its operands follow the reversed corner order of mIndices, so the normal
        // points to the side from which that order runs counter-clockwise.
        const MATH::SVector3<float> n = MATH::Cross(p1 - p2, p0 - p2);
        TPositionKey corners[3];
        int distinct = 0;
        for (const auto* p : {&p0, &p1, &p2})
        {
            const TPositionKey key{p->x, p->y, p->z};
            bool seen = false;
            for (int k = 0; k < distinct; ++k)
                seen = seen || corners[k] == key;
            if (!seen)
            {
                corners[distinct++] = key;
                sums[key] += n;
            }
        }
    }
    mNormals.reserve(vertexCount);
    double radiusSquared = 0.0;
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        const auto& p = mVertices[i];
        auto it = sums.find(TPositionKey{p.x, p.y, p.z});
        MATH::SVector3<float> n = it == sums.end() ? MATH::SVector3<float>() : it->second;
        // A vertex that no triangle touches, or whose face normals cancel out, points straight up
        // instead of normalizing a zero vector.
        if (n.LengthSquaredD() > 0.0)
            n.Normalize();
        else
            n = MATH::SVector3<float>(0.0f, 1.0f, 0.0f);
        mNormals.push_back(n);
        radiusSquared = std::max(radiusSquared, p.LengthSquaredD());
    }
    mRadius = static_cast<float>(std::sqrt(radiusSquared));

    mIndices.reserve(triangles.size());
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        // Corners 0, 1, 2 of the file are stored as 2, 1, 0, which reverses the winding.
        mIndices.push_back(triangles[t + 2]);
        mIndices.push_back(triangles[t + 1]);
        mIndices.push_back(triangles[t]);
    }
    return true;
}

void CRModel::Draw()
{
    if (mIndices.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // These are plain memory addresses, so no buffer object may be bound to GL_ARRAY_BUFFER at
    // this point.
    glVertexPointer(3, GL_FLOAT, 0, mVertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, mTexCoords.data());
    glNormalPointer(GL_FLOAT, 0, mNormals.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mIndices.size()), GL_UNSIGNED_INT, mIndices.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void CRModel::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    const std::string pad = DebugIndent(indent + 1);
    sDebugOut << pad << "Source: " << mSourceFile << std::endl;
    // Counts all frames: two frames of 100 vertices print 200.
    sDebugOut << pad << "Vertices: " << mVertices.size() << std::endl;
}

void CRModel::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    std::string file;
    // Without a quoted name nothing is loaded. A failed Load does not stop the reading either,
    // which goes on to the block's end.
    if (ReadQuoted(in, file))
        Load(file);
    SkipToBlockEnd(in);
}
}
