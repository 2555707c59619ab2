#pragma once
// Writes meshes in the MD3 layout the game's model reader takes: one
// surface, one or more frames, little-endian, coordinates in 1/512 units.
#include <cmath>
#include <cstdint>
#include <cstring>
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
    std::vector<std::vector<SMd3Vertex>> extraFrames; // further frames, same count
    std::vector<std::int32_t> triangles;         // three indices each, file order
};

namespace MD3DETAIL
{
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutS32(std::vector<std::uint8_t>& out, std::int32_t v) { Put32(out, static_cast<std::uint32_t>(v)); }
inline void PutF(std::vector<std::uint8_t>& out, float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, bits);
}
inline void Put16(std::vector<std::uint8_t>& out, std::int16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF));
}
inline void PutName(std::vector<std::uint8_t>& out, const std::string& name)
{
    for (size_t i = 0; i < 64; ++i)
        out.push_back(i < name.size() && i < 63 ? static_cast<std::uint8_t>(name[i]) : 0);
}
inline std::int16_t Fixed(float v)
{
    float scaled = std::round(v * 512.0f);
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
    const std::int32_t stOffset = triOffset + t * 12;
    const std::int32_t vertOffset = stOffset + v * 8;
    const std::int32_t surfaceEnd = vertOffset + frames * v * 8;

    std::vector<std::uint8_t> out;
    Put32(out, 0x33504449); // "IDP3"
    PutS32(out, 15);
    PutName(out, mesh.name);
    PutS32(out, 0);
    PutS32(out, frames);
    PutS32(out, 0);
    PutS32(out, 1);
    PutS32(out, 0);
    PutS32(out, headerSize); // frames (none written)
    PutS32(out, headerSize); // tags
    PutS32(out, surfaceStart);
    PutS32(out, surfaceStart + surfaceEnd);

    Put32(out, 0x33504449);
    PutName(out, mesh.name);
    PutS32(out, 0);
    PutS32(out, frames);
    PutS32(out, 0);
    PutS32(out, v);
    PutS32(out, t);
    PutS32(out, triOffset);
    PutS32(out, triOffset); // shaders (none)
    PutS32(out, stOffset);
    PutS32(out, vertOffset);
    PutS32(out, surfaceEnd);

    for (std::int32_t i : mesh.triangles)
        PutS32(out, i);
    for (const SMd3Vertex& p : mesh.vertices)
    {
        PutF(out, p.s);
        PutF(out, p.t);
    }
    auto putFrame = [&](const std::vector<SMd3Vertex>& frame) {
        for (const SMd3Vertex& p : frame)
        {
            Put16(out, Fixed(p.x));
            Put16(out, Fixed(-p.z));
            Put16(out, Fixed(p.y));
            Put16(out, 0);
        }
    };
    putFrame(mesh.vertices);
    for (const auto& frame : mesh.extraFrames)
        putFrame(frame);
    return out;
}
}
