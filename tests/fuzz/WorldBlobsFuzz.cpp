// The join snapshot's blobs as a client reads them from its host: the world
// blob, each world object's net-update blob and the paint-map chunks applied
// over a client's own map. The first byte picks the blob; a turret blob's
// team count is the second. Paint-map input: the chunk count (16 bits),
// then chunks of pass (8 bits), index (16 bits), length (16 bits) and bytes,
// as message 9 carries them.
#include "net/WorldBlobs.h"
#include "platform/base/ByteReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

namespace
{
using NETWORK::TBytes;

enum TBlob : std::uint8_t
{
    BLOB_WORLD,
    BLOB_RACER,
    BLOB_MAIN_TURRET,
    BLOB_BONUS_TURRET,
    BLOB_PAINT,
    BLOB_POWERUP,
    BLOB_PAINT_MAP,
    BLOB_KINDS
};

// Small enough that chunks run beyond it often.
constexpr size_t ClientVertices = 600;

std::vector<NETWORK::SPaintChunk> ReadChunks(PLATFORM::CByteReader& in)
{
    std::vector<NETWORK::SPaintChunk> chunks;
    while (in.Remaining() >= 5)
    {
        NETWORK::SPaintChunk chunk;
        chunk.pass = static_cast<std::int8_t>(in.U8());
        chunk.index = static_cast<std::int16_t>(in.U16LE());
        const size_t length = std::min<size_t>(in.U16LE(), in.Remaining());
        for (size_t i = 0; i < length; ++i)
            chunk.bytes.push_back(in.U8());
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

void ApplyPaintMap(const TBytes& bytes)
{
    PLATFORM::CByteReader in(bytes.data(), bytes.size());
    const int count = static_cast<std::int16_t>(in.U16LE());
    std::vector<float> colours(ClientVertices * 4, 0.5f);
    std::vector<float> heights(ClientVertices, 1.0f);
    std::string error;
    NETWORK::CPaintMapReceiver(ClientVertices).Apply(count, ReadChunks(in), colours, heights, error);
    for (float c : colours)
        if (!(c >= 0.0f && c <= 1.0f))
            std::abort();
    for (float h : heights)
        if (!std::isfinite(h))
            std::abort();
}

// A turret blob read in full carries one share per team.
template <typename TTurret>
void ReadTurret(bool (*read)(const TBytes&, int, TTurret&), const TBytes& bytes, int teamCount)
{
    TTurret turret;
    if (read(bytes, teamCount, turret) && turret.alignment.size() != static_cast<size_t>(teamCount))
        std::abort();
}

void ReadBlob(std::uint8_t kind, int teamCount, const TBytes& bytes)
{
    switch (kind)
    {
    case BLOB_WORLD: {
        NETWORK::SWorldBlob world;
        if (NETWORK::ReadWorldBlob(bytes, world) &&
            (world.cells.size() > NETWORK::MaxBlobTeams || world.colours.size() != world.cells.size() * 3))
            std::abort();
        break;
    }
    case BLOB_RACER: {
        NETWORK::SRacerBlob racer;
        NETWORK::ReadRacerBlob(bytes, racer);
        break;
    }
    case BLOB_MAIN_TURRET:
        ReadTurret<NETWORK::SMainTurretBlob>(NETWORK::ReadMainTurretBlob, bytes, teamCount);
        break;
    case BLOB_BONUS_TURRET:
        ReadTurret<NETWORK::SBonusTurretBlob>(NETWORK::ReadBonusTurretBlob, bytes, teamCount);
        break;
    case BLOB_PAINT: {
        std::uint8_t team = 0;
        NETWORK::ReadPaintBlob(bytes, team);
        break;
    }
    case BLOB_POWERUP: {
        NETWORK::SPowerupBlob powerup;
        NETWORK::ReadPowerupBlob(bytes, powerup);
        break;
    }
    default:
        ApplyPaintMap(bytes);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Signed, as a count from a peer may be; the readers refuse what is out of range.
    const int teamCount = static_cast<std::int8_t>(data[1]);
    ReadBlob(static_cast<std::uint8_t>(data[0] % BLOB_KINDS), teamCount, TBytes(data + 2, data + size));
    return 0;
}
