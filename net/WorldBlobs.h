#pragma once
// The byte layouts of the join snapshot's blobs: the world blob, each world
// object's net-update blob and the paint-map chunks. Pure data and bytes, so
// both ends are checked against hand-built byte strings. Everything read
// here comes from a peer: a reader takes exactly the bytes its fields imply
// and refuses anything else (returns false, out left unusable).
#include <cstdint>
#include <string>
#include <vector>

namespace NETWORK
{
using TBytes = std::vector<std::uint8_t>;

// The most teams a world blob may carry (the game's team slots).
constexpr std::uint32_t MaxBlobTeams = 8;

// The round clock must be one a round can show (BEHAVIOR::IsRoundClock),
// and a world has 1 to MaxBlobTeams teams.
struct SWorldBlob
{
    float minutes = 0.0f;
    float seconds = 0.0f;
    float milliseconds = 0.0f;
    std::vector<std::uint32_t> cells;  // painted cells per team
    std::vector<float> colours;        // red, green, blue per team
};
TBytes WriteWorldBlob(const SWorldBlob& blob);
bool ReadWorldBlob(const TBytes& bytes, SWorldBlob& out);

// The level name of message 8: the name and one zero, which is counted.
// The name is cut so that the zero stays within the string element.
TBytes LevelNameBytes(const std::string& name);

struct SWeaponEntry
{
    std::uint8_t type = 0;
    float ammo = 0.0f;
    float reload = 0.0f;
};
struct SInventoryBlob
{
    std::uint8_t current = 0;
    std::vector<SWeaponEntry> weapons;
};
struct SEffectEntry
{
    std::uint8_t type = 0;
    float timeLeft = 0.0f;
    float strength = 0.0f;
    bool positive = false;
};

// Player kinds of the racer blob (the id manager's id types).
enum TBlobPlayerKind : std::uint8_t
{
    BLOB_NETWORK_PLAYER = 0,
    BLOB_AI_PLAYER = 1,
    BLOB_LOCAL_PLAYER = 2,
};

struct SRacerBlob
{
    std::uint8_t team = 0;
    float baseAccel = 0.0f;
    std::uint8_t autoRighting = 0;
    std::uint8_t playerKind = BLOB_NETWORK_PLAYER;
    SInventoryBlob inventory;
    std::vector<SEffectEntry> effects;
};
TBytes WriteRacerBlob(const SRacerBlob& blob);
bool ReadRacerBlob(const TBytes& bytes, SRacerBlob& out);

// Turret blobs carry one alignment share per team of the receiver's current
// team count, which the reader is given; shares that no turret can hold
// (BEHAVIOR::CTurretAlignment::IsValid), or a hit step outside 0..1, are
// refused.
struct SMainTurretBlob
{
    SInventoryBlob inventory;
    std::vector<float> alignment;
    float alignmentStep = 0.0f;
    std::uint8_t team = 0;
};
TBytes WriteMainTurretBlob(const SMainTurretBlob& blob);
bool ReadMainTurretBlob(const TBytes& bytes, int teamCount, SMainTurretBlob& out);

struct SBonusTurretBlob
{
    std::uint32_t bonusKind = 0;
    std::vector<float> alignment;
    float alignmentStep = 0.0f;
    std::uint8_t team = 0;
};
TBytes WriteBonusTurretBlob(const SBonusTurretBlob& blob);
bool ReadBonusTurretBlob(const TBytes& bytes, int teamCount, SBonusTurretBlob& out);

TBytes WritePaintBlob(std::uint8_t team);
bool ReadPaintBlob(const TBytes& bytes, std::uint8_t& team);

struct SPowerupBlob
{
    bool available = false;
    float respawnTimer = 0.0f;
};
TBytes WritePowerupBlob(const SPowerupBlob& blob);
bool ReadPowerupBlob(const TBytes& bytes, SPowerupBlob& out);

// A float flag as the one byte the blobs carry: truncated, cut to 8 bits.
std::uint8_t FlagByte(float value);

// The paint map: passes 0-3 are the red, green, blue and alpha bytes of
// every vertex colour, pass 4 every vertex height.
constexpr int PaintPasses = 5;
constexpr int HeightPass = 4;
constexpr size_t ColourChunkBytes = 1999;
constexpr size_t HeightChunkBytes = 1996;

struct SPaintChunk
{
    int pass = 0;
    int index = 0;
    TBytes bytes;
};
// colours: red, green, blue, alpha per vertex (0-1); heights: one per vertex.
std::vector<SPaintChunk> BuildPaintChunks(const std::vector<float>& colours, const std::vector<float>& heights);

// The received map, applied over the client's own: a vertex that no chunk
// reaches keeps its colour or height. Chunks are taken by index (a repeated
// index is dropped); a chunk count outside 0..max, a pass outside 0-4 or a
// chunk that would run beyond the client's vertex count fails the transfer
// and changes nothing: error then names the first chunk refused.
class CPaintMapReceiver
{
public:
    static constexpr int MaxChunks = 4096;

    explicit CPaintMapReceiver(size_t vertexCount) : mVertexCount(vertexCount) {}
    bool Apply(int chunkCount, std::vector<SPaintChunk> chunks, std::vector<float>& colours,
               std::vector<float>& heights, std::string& error) const;

private:
    size_t mVertexCount;
};
}
