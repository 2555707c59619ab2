/*
 * EncodeMd3 turns a mesh into the complete bytes of a model file, held in memory so that the
 * caller does the saving. It works out the section offsets from the counts first, because the
 * headers that carry them come before the data, then appends everything strictly in file order.
 * The mesh must therefore agree with its counts: whole triangles and equally long frames.
 */
#pragma once
// Writes meshes in the MD3 layout the game's model reader takes: one
// surface, one or more frames, little-endian, coordinates in 1/512 units.
#include "platform/base/ByteReader.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace TOOLS
{
struct SMd3Vertex
{
    float x, y, z; // game axes: y up; written as file (x, -z, y)
    float s, t;
};

struct SMd3Mesh
{
    std::string name;
    std::vector<SMd3Vertex> vertices;            // one frame
    // A frame of another length would shift the data away from the offsets, which are computed
    // from vertices.size().
    std::vector<std::vector<SMd3Vertex>> extraFrames; // further frames, same count
    std::vector<std::int32_t> triangles;         // three indices each, file order
};

namespace MD3DETAIL
{
inline void PutName(std::vector<std::uint8_t>& out, const std::string& name)
{
    // The field is always 64 bytes: at most 63 characters, then zeros, so the name ends in a zero.
    for (size_t i = 0; i < 64; ++i)
        out.push_back(i < name.size() && i < 63 ? static_cast<std::uint8_t>(name[i]) : 0);
}
inline std::int16_t Fixed(float v)
{
    float scaled = std::round(v * 512.0f);
    // Values beyond the 16-bit range stick at its ends instead of wrapping, so coordinates reach
    // about -64 to 64. Within it, 1.3 becomes round(665.6) = 666.
    if (scaled > 32767.0f) scaled = 32767.0f;
    if (scaled < -32768.0f) scaled = -32768.0f;
    return static_cast<std::int16_t>(scaled);
}
}

inline std::vector<std::uint8_t> EncodeMd3(const SMd3Mesh& mesh)
{
    using namespace MD3DETAIL;
    const std::int32_t frames = 1 + static_cast<std::int32_t>(mesh.extraFrames.size());
    const std::int32_t v = static_cast<std::int32_t>(mesh.vertices.size());
    const std::int32_t t = static_cast<std::int32_t>(mesh.triangles.size() / 3);
    const std::int32_t headerSize = 108;
    const std::int32_t surfaceStart = headerSize;
    const std::int32_t triOffset = 108;
    // Offsets count from the surface's start. A box with 24 vertices and 12 triangles in one frame
    // has its texture coordinates at 252, vertices at 444 and its end at 636.
    const std::int32_t stOffset = triOffset + t * 12;
    const std::int32_t vertOffset = stOffset + v * 8;
    const std::int32_t surfaceEnd = vertOffset + frames * v * 8;

    std::vector<std::uint8_t> out;
    PLATFORM::CByteWriter w(out);
    w.U32LE(0x33504449); // "IDP3"
    w.U32LE(15);
    PutName(out, mesh.name);
    w.U32LE(0);
    w.U32LE(frames);
    w.U32LE(0);
    w.U32LE(1);
    w.U32LE(0);
    w.U32LE(headerSize); // frames (none written)
    w.U32LE(headerSize); // tags
    w.U32LE(surfaceStart);
    w.U32LE(surfaceStart + surfaceEnd);

    w.U32LE(0x33504449);
    PutName(out, mesh.name);
    w.U32LE(0);
    w.U32LE(frames);
    w.U32LE(0);
    w.U32LE(v);
    w.U32LE(t);
    w.U32LE(triOffset);
    w.U32LE(triOffset); // shaders (none)
    w.U32LE(stOffset);
    w.U32LE(vertOffset);
    w.U32LE(surfaceEnd);

    for (std::int32_t i : mesh.triangles)
        w.U32LE(i);
    for (const SMd3Vertex& p : mesh.vertices)
    {
        w.F32LE(p.s);
        w.F32LE(p.t);
    }
    auto putFrame = [&](const std::vector<SMd3Vertex>& frame) {
        for (const SMd3Vertex& p : frame)
        {
            w.U16LE(Fixed(p.x));
            w.U16LE(Fixed(-p.z));
            w.U16LE(Fixed(p.y));
            w.U16LE(0);
        }
    };
    putFrame(mesh.vertices);
    for (const auto& frame : mesh.extraFrames)
        putFrame(frame);
    return out;
}
}
