/*
 * Packs the join snapshot's records into byte vectors, unpacks them again, and moves the paint map
 * in chunks. Nothing in the bytes names a field, so each writer and its reader must walk the same
 * fields in the same order. Lists carry a count that is checked against the bytes left before
 * memory is sized from it, while turret shares rely on a team count the caller supplies. Paint
 * chunks carry a pass and an index but no position, which the receiver works out by adding up
 * lengths.
 */
#include "net/WorldBlobs.h"

#include "gameplay/RoundRules.h"
#include "gameplay/TurretRules.h"
#include "platform/base/ByteReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace NETWORK
{
namespace
{
// Largest string element a message carries, its zero included.
constexpr size_t MaxStringBytes = 255;

// One type byte and two four-byte floats, 1 + 4 + 4. It must follow any change to the entry
// layout, because the length check before the resize depends on it.
constexpr size_t WeaponBytes = 9;
// 1 + 4 + 4 + 1: type, time left, strength and the positive flag.
constexpr size_t EffectBytes = 10;

// The count travels in one byte, so it matches the entries for lists of up to 255 weapons.
void WriteInventory(PLATFORM::CByteWriter& out, const SInventoryBlob& inventory)
{
    out.U8(static_cast<std::uint8_t>(inventory.weapons.size()));
    out.U8(inventory.current);
    for (const SWeaponEntry& w : inventory.weapons)
    {
        out.U8(w.type);
        out.F32LE(w.ammo);
        out.F32LE(w.reload);
    }
}

bool ReadInventory(PLATFORM::CByteReader& in, SInventoryBlob& out)
{
    const std::uint8_t count = in.U8();
    out.current = in.U8();
    // Three weapons need at least 27 more bytes. More than that is allowed here, since other
    // fields follow the inventory in the blobs that hold one.
    if (in.Failed() || in.Remaining() < count * WeaponBytes)
        return false;
    out.weapons.resize(count);
    for (SWeaponEntry& w : out.weapons)
    {
        w.type = in.U8();
        w.ammo = in.F32LE();
        w.reload = in.F32LE();
    }
    return !in.Failed();
}

void WriteAlignment(PLATFORM::CByteWriter& out, const std::vector<float>& alignment, float step, std::uint8_t team)
{
    for (float share : alignment)
        out.F32LE(share);
    out.F32LE(step);
    out.U8(team);
}

// The share count is not in the bytes. If the sender had 3 teams it wrote 3 * 4 + 4 + 1 = 17
// bytes; a receiver with 2 takes 13, and the 4 left over make the caller's Complete test fail.
bool ReadAlignment(PLATFORM::CByteReader& in, int teamCount, std::vector<float>& alignment, float& step,
                   std::uint8_t& team)
{
    if (teamCount < 0 || teamCount > static_cast<int>(MaxBlobTeams))
        return false;
    alignment.resize(static_cast<size_t>(teamCount));
    for (float& share : alignment)
        share = in.F32LE();
    step = in.F32LE();
    team = in.U8();
    // A hit scales every share by 1 - step and adds step to one: only a step
    // in 0..1 keeps the shares in 0..1 and their sum at most 1.
    const bool stepKeepsShares = step >= 0.0f && step <= 1.0f;
    // A NaN step fails both comparisons above, so it is refused without a test of its own.
    return !in.Failed() && stepKeepsShares && BEHAVIOR::CTurretAlignment::IsValid(alignment);
}

// The whole blob was taken, nothing more and nothing less.
bool Complete(const PLATFORM::CByteReader& in)
{
    return !in.Failed() && in.Remaining() == 0;
}

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5, cut to 255.
std::uint8_t UnitToByte(float value)
{
    // The finite test has to come first: clamp would let a NaN through, and converting that to an
    // integer is undefined.
    const float clamped = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
}

// About 1/255, undoing UnitToByte to within rounding: 0.5 travels as 128 and returns as roughly
// 0.502.
constexpr float ByteToUnit = 0.003921569f;
}

std::uint8_t FlagByte(float value)
{
    // Converting a float outside the 32-bit range is undefined, so such values give 0. Going
    // through the signed type keeps negatives defined: -1.0 gives 255, and 256.9 gives 0.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value));
}

TBytes WriteWorldBlob(const SWorldBlob& blob)
{
    TBytes bytes;
    PLATFORM::CByteWriter out(bytes);
    // The shortest source decides, so neither loop reads past its vector: 3 cell counts with 7
    // colour floats give 2 teams.
    const size_t teams = std::min<size_t>({blob.cells.size(), blob.colours.size() / 3, MaxBlobTeams});
    out.F32LE(blob.minutes);
    out.F32LE(blob.seconds);
    out.F32LE(blob.milliseconds);
    out.U32LE(static_cast<std::uint32_t>(teams));
    for (size_t t = 0; t < teams; ++t)
        out.U32LE(blob.cells[t]);
    for (size_t t = 0; t < teams * 3; ++t)
        out.F32LE(blob.colours[t]);
    return bytes;
}

bool ReadWorldBlob(const TBytes& bytes, SWorldBlob& out)
{
    PLATFORM::CByteReader in(bytes.data(), bytes.size());
    out.minutes = in.F32LE();
    out.seconds = in.F32LE();
    out.milliseconds = in.F32LE();
    const std::uint32_t teams = in.U32LE();
    // Each team takes 4 bytes of cells and 12 of colour, so 2 teams must leave exactly 32. The
    // range test comes before the product, which therefore cannot wrap.
    if (in.Failed() || teams == 0 || teams > MaxBlobTeams || in.Remaining() != teams * 16u)
        return false;
    if (!BEHAVIOR::IsRoundClock({out.minutes, out.seconds, out.milliseconds}))
        return false;
    out.cells.resize(teams);
    for (std::uint32_t& cells : out.cells)
        cells = in.U32LE();
    out.colours.resize(teams * 3);
    for (float& c : out.colours)
        c = in.F32LE();
    return Complete(in);
}

TBytes LevelNameBytes(const std::string& name)
{
    // A 300-character name keeps 254 and ends up as 255 bytes; an empty one becomes the lone zero.
    TBytes bytes(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), MaxStringBytes - 1)));
    bytes.push_back(0);
    return bytes;
}

TBytes WriteRacerBlob(const SRacerBlob& blob)
{
    TBytes bytes;
    PLATFORM::CByteWriter out(bytes);
    out.U8(blob.team);
    out.F32LE(blob.baseAccel);
    out.U8(blob.autoRighting);
    out.U8(blob.playerKind);
    WriteInventory(out, blob.inventory);
    out.U8(static_cast<std::uint8_t>(blob.effects.size()));
    for (const SEffectEntry& e : blob.effects)
    {
        out.U8(e.type);
        out.F32LE(e.timeLeft);
        out.F32LE(e.strength);
        out.U8(e.positive ? 1 : 0);
    }
    return bytes;
}

bool ReadRacerBlob(const TBytes& bytes, SRacerBlob& out)
{
    PLATFORM::CByteReader in(bytes.data(), bytes.size());
    out.team = in.U8();
    out.baseAccel = in.F32LE();
    out.autoRighting = in.U8();
    out.playerKind = in.U8();
    if (in.Failed() || !ReadInventory(in, out.inventory))
        return false;
    const std::uint8_t count = in.U8();
    // Effects end the blob, so the match is exact: 2 effects mean 20 bytes left.
    if (in.Failed() || in.Remaining() != count * EffectBytes)
        return false;
    out.effects.resize(count);
    for (SEffectEntry& e : out.effects)
    {
        e.type = in.U8();
        e.timeLeft = in.F32LE();
        e.strength = in.F32LE();
        e.positive = in.U8() != 0;
    }
    return Complete(in);
}

TBytes WriteMainTurretBlob(const SMainTurretBlob& blob)
{
    TBytes bytes;
    PLATFORM::CByteWriter out(bytes);
    WriteInventory(out, blob.inventory);
    WriteAlignment(out, blob.alignment, blob.alignmentStep, blob.team);
    return bytes;
}

bool ReadMainTurretBlob(const TBytes& bytes, int teamCount, SMainTurretBlob& out)
{
    PLATFORM::CByteReader in(bytes.data(), bytes.size());
    // The order of the operands is the order of the bytes; the first part that fails stops the
    // rest from reading.
    return ReadInventory(in, out.inventory) &&
           ReadAlignment(in, teamCount, out.alignment, out.alignmentStep, out.team) && Complete(in);
}

TBytes WriteBonusTurretBlob(const SBonusTurretBlob& blob)
{
    TBytes bytes;
    PLATFORM::CByteWriter out(bytes);
    out.U32LE(blob.bonusKind);
    WriteAlignment(out, blob.alignment, blob.alignmentStep, blob.team);
    return bytes;
}

bool ReadBonusTurretBlob(const TBytes& bytes, int teamCount, SBonusTurretBlob& out)
{
    PLATFORM::CByteReader in(bytes.data(), bytes.size());
    out.bonusKind = in.U32LE();
    return !in.Failed() && ReadAlignment(in, teamCount, out.alignment, out.alignmentStep, out.team) &&
           Complete(in);
}

TBytes WritePaintBlob(std::uint8_t team)
{
    return TBytes{team};
}

bool ReadPaintBlob(const TBytes& bytes, std::uint8_t& team)
{
    // On a wrong size, team keeps the value it had.
    if (bytes.size() != 1)
        return false;
    team = bytes[0];
    return true;
}

TBytes WritePowerupBlob(const SPowerupBlob& blob)
{
    TBytes bytes;
    PLATFORM::CByteWriter out(bytes);
    out.U8(blob.available ? 1 : 0);
    out.F32LE(blob.respawnTimer);
    return bytes;
}

bool ReadPowerupBlob(const TBytes& bytes, SPowerupBlob& out)
{
    PLATFORM::CByteReader in(bytes.data(), bytes.size());
    out.available = in.U8() != 0;
    out.respawnTimer = in.F32LE();
    return Complete(in);
}

// Indices run on across passes, so sorting by index restores the order within each pass. For 2000
// vertices each colour pass fills 1999 + 1 bytes, 2 chunks, and the heights at 499 a chunk take 5,
// making 13 in all.
std::vector<SPaintChunk> BuildPaintChunks(const std::vector<float>& colours, const std::vector<float>& heights)
{
    std::vector<SPaintChunk> chunks;
    const size_t vertices = std::min(colours.size() / 4, heights.size());
    auto close = [&](int pass, TBytes& bytes) {
        SPaintChunk chunk;
        chunk.pass = pass;
        chunk.index = static_cast<int>(chunks.size());
        // The swap leaves the pass's buffer empty, and the writer bound to it carries on with the
        // next chunk.
        chunk.bytes.swap(bytes);
        chunks.push_back(std::move(chunk));
    };
    for (int pass = 0; pass < PaintPasses; ++pass)
    {
        const size_t limit = pass == HeightPass ? HeightChunkBytes : ColourChunkBytes;
        TBytes bytes;
        PLATFORM::CByteWriter out(bytes);
        for (size_t v = 0; v < vertices; ++v)
        {
            const size_t size = pass == HeightPass ? 4 : 1;
            // Testing before the write keeps a four-byte height from being split between chunks.
            if (bytes.size() + size > limit)
                close(pass, bytes);
            if (pass == HeightPass)
                out.F32LE(heights[v]);
            else
                out.U8(UnitToByte(colours[v * 4 + static_cast<size_t>(pass)]));
        }
        // Closes the remainder. With no vertices, every pass still yields one empty chunk.
        close(pass, bytes);
    }
    return chunks;
}

bool CPaintMapReceiver::Apply(int chunkCount, std::vector<SPaintChunk> chunks, std::vector<float>& colours,
                              std::vector<float>& heights, std::string& error) const
{
    if (chunkCount < 0 || chunkCount > MaxChunks)
    {
        error = "paint map chunk count " + std::to_string(chunkCount) + " out of range";
        return false;
    }
    if (colours.size() != mVertexCount * 4 || heights.size() != mVertexCount)
    {
        error = "paint map does not match its vertex count";
        return false;
    }
    std::map<int, const SPaintChunk*> byIndex;
    // The map sorts by index, and emplace keeps the first chunk of a repeated one. It points into
    // the by-value parameter, which must stay unchanged until the writing is done.
    for (const SPaintChunk& chunk : chunks)
        byIndex.emplace(chunk.index, &chunk);

    // Where each taken chunk starts in its pass. Every chunk is placed
    // before anything is written: one that cannot be placed leaves no safe
    // place for the chunks after it, so the whole transfer is refused.
    struct SPlaced
    {
        const SPaintChunk* chunk;
        // Counted in vertices, not bytes.
        size_t first;
        size_t values;
    };
    std::vector<SPlaced> placed;
    // Values placed so far in each pass, which is where that pass's next chunk starts.
    std::array<size_t, PaintPasses> next{};
    for (const auto& [index, chunk] : byIndex)
    {
        // Chunks past the announced count are ignored without being checked; a count of 0 applies
        // nothing and succeeds.
        if (placed.size() >= static_cast<size_t>(chunkCount))
            break;
        if (chunk->pass < 0 || chunk->pass >= PaintPasses)
        {
            error = "paint map chunk " + std::to_string(index) + " names pass " + std::to_string(chunk->pass) +
                    "; the map is not applied";
            return false;
        }
        const size_t pass = static_cast<size_t>(chunk->pass);
        const bool height = chunk->pass == HeightPass;
        const size_t values = height ? chunk->bytes.size() / 4 : chunk->bytes.size();
        // next[pass] never exceeds mVertexCount, so the subtraction cannot wrap. With 1999 of 2000
        // vertices placed, a chunk of 2 values is refused.
        if ((height && chunk->bytes.size() % 4 != 0) || values > mVertexCount - next[pass])
        {
            error = "paint map chunk " + std::to_string(index) + " runs beyond the map; the map is not applied";
            return false;
        }
        placed.push_back({chunk, next[pass], values});
        next[pass] += values;
    }

    for (const SPlaced& p : placed)
    {
        const size_t pass = static_cast<size_t>(p.chunk->pass);
        PLATFORM::CByteReader in(p.chunk->bytes.data(), p.chunk->bytes.size());
        for (size_t v = p.first; v < p.first + p.values; ++v)
        {
            if (pass == HeightPass)
            {
                // A height that is no number would poison the surface.
                const float y = in.F32LE();
                if (std::isfinite(y))
                    heights[v] = y;
            }
            else
                colours[v * 4 + pass] = in.U8() * ByteToUnit;
        }
    }
    return true;
}
}
