/*
 * Checks the byte layouts that carry world state to a joining client, and that their readers
 * refuse malformed input. Expected bytes are built by hand and compared with the writers' output;
 * the readers then get those bytes, damaged copies of them, or well-formed blobs with impossible
 * values. The paint map takes another path: it is cut into indexed chunks, which a receiver sorts,
 * checks and applies either as a whole or not at all.
 */
#include "net/WorldBlobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace NETWORK;

namespace
{
// Little-endian byte strings built by hand, apart from the writers.
void U32(TBytes& b, std::uint32_t v)
{
    // The lowest byte goes first, as the cast keeps only the low eight bits of each shift:
    // 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void F32(TBytes& b, float f)
{
    std::uint32_t v;
    // Copies the bit pattern, not the numeric value, so that U32 fixes the byte order: 1.0f is
    // 0x3F800000 and becomes 00 00 80 3F.
    std::memcpy(&v, &f, 4);
    U32(b, v);
}

// Three clock floats take bytes 0 to 11 and the team count bytes 12 to 15. Two cells of 4 bytes
// and two colours of 12 follow, 48 bytes in all. The damaged copies below rely on these offsets.
TBytes TwoTeamWorld()
{
    TBytes b;
    F32(b, 4.0f);
    F32(b, 30.0f);
    F32(b, 250.0f);
    U32(b, 2);
    U32(b, 100);
    U32(b, 7);
    for (float c : {1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f})
        F32(b, c);
    return b;
}

// In a blob each weapon takes 9 bytes, a type byte and two floats, so this pair adds 18 to the
// sizes checked below.
SInventoryBlob TwoWeapons()
{
    SInventoryBlob inv;
    inv.current = 5;
    inv.weapons = {{0, 12.0f, 0.25f}, {5, 3.0f, 0.0f}};
    return inv;
}
}

TEST(WorldBlobs, WorldBlobMatchesItsLayout)
{
    SWorldBlob blob;
    blob.minutes = 4.0f;
    blob.seconds = 30.0f;
    blob.milliseconds = 250.0f;
    blob.cells = {100, 7};
    blob.colours = {1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f};
    const TBytes expected = TwoTeamWorld();
    EXPECT_EQ(expected.size(), 48u);
    EXPECT_EQ(WriteWorldBlob(blob), expected);

    SWorldBlob back;
    ASSERT_TRUE(ReadWorldBlob(expected, back));
    EXPECT_EQ(back.cells, blob.cells);
    EXPECT_EQ(back.colours, blob.colours);
    EXPECT_EQ(back.milliseconds, 250.0f);

    // Eight teams fill 144 bytes, within a string element.
    blob.cells.assign(8, 1);
    blob.colours.assign(24, 0.25f);
    // 16 bytes of clock and count, then 16 for each team: 16 + 8 x 16 = 144.
    EXPECT_EQ(WriteWorldBlob(blob).size(), 144u);
}

TEST(WorldBlobs, MalformedWorldBlobsAreRefused)
{
    const TBytes good = TwoTeamWorld();
    // Swaps only the count at bytes 12 to 15 and keeps the two teams' data, so count and length
    // disagree: three teams would need 64 bytes, one 32 and nine 160, but the blob has 48.
    auto withTeams = [&](std::uint32_t n) {
        TBytes b(good.begin(), good.begin() + 12);
        U32(b, n);
        b.insert(b.end(), good.begin() + 16, good.end());
        return b;
    };
    const std::vector<std::pair<const char*, TBytes>> cases = {
        {"empty", {}},
        {"short header", TBytes(good.begin(), good.begin() + 10)},
        {"one byte short", TBytes(good.begin(), good.end() - 1)},
        {"one byte long", [&] { TBytes b = good; b.push_back(0); return b; }()},
        {"count says three", withTeams(3)},
        {"count says one", withTeams(1)},
        {"nine teams", withTeams(9)},
        {"huge count", withTeams(0xFFFFFFFFu)},
    };
    for (const auto& [name, bytes] : cases)
    {
        SWorldBlob out;
        EXPECT_FALSE(ReadWorldBlob(bytes, out)) << name;
    }
}

TEST(WorldBlobs, AWorldBlobWithoutARoundClockOrTeamsIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The writer does not check the clock, so impossible values reach the reader. Cells and
    // colours are sized to match the team count, which leaves the clock, or having no team at all,
    // as the only ground for refusal.
    auto world = [](float minutes, float seconds, float milliseconds, std::uint32_t teams) {
        SWorldBlob blob;
        blob.minutes = minutes;
        blob.seconds = seconds;
        blob.milliseconds = milliseconds;
        blob.cells.assign(teams, 1);
        blob.colours.assign(teams * 3, 0.5f);
        return WriteWorldBlob(blob);
    };
    struct SCase
    {
        const char* what;
        TBytes bytes;
        bool taken;
    };
    // The limits are 0 to 60 minutes with 60 included, seconds from 0 to below 60 and milliseconds
    // from 0 to below 1000. NaN compares false with everything, so a check that only asks whether
    // a value is too small or too large would let it through.
    const std::vector<SCase> cases = {
        {"a round's start", world(3, 0, 0, 2), true},
        {"a round just over", world(0, 0, 0, 1), true},
        {"the last millisecond of a minute", world(0, 59, 999.5f, 8), true},
        {"an hour, the longest round", world(60, 0, 0, 2), true},
        {"no number of minutes", world(nan, 0, 0, 2), false},
        {"no number of seconds", world(3, nan, 0, 2), false},
        {"no number of milliseconds", world(3, 0, nan, 2), false},
        {"endless minutes", world(inf, 0, 0, 2), false},
        {"1e30 minutes", world(1e30f, 0, 0, 2), false},
        {"a round of -5 minutes", world(-5, 0, 0, 2), false},
        {"negative seconds", world(1, -1, 0, 2), false},
        {"60 seconds", world(1, 60, 0, 2), false},
        {"1000 milliseconds", world(1, 0, 1000, 2), false},
        {"more than an hour", world(61, 0, 0, 2), false},
        {"no teams", world(3, 0, 0, 0), false},
    };
    for (const SCase& c : cases)
    {
        SWorldBlob out;
        EXPECT_EQ(ReadWorldBlob(c.bytes, out), c.taken) << c.what;
    }
}

TEST(WorldBlobs, TurretSharesNoTurretCanHoldAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each share must lie in 0..1 and their sum may pass 1 only by a rounding error. The pair of
    // 0.9 fails on the sum of 1.8 alone, while two zeros pass, since the sum may fall short of 1.
    const std::vector<std::pair<std::vector<float>, bool>> cases = {
        {{0.0f, 0.0f}, true},
        {{0.3f, 0.7f}, true},
        {{1.0f, 0.0f}, true},
        // What repeated hits leave: a sum a rounding above 1.
        {{0.6f, 0.4000001f}, true},
        {{0.9f, 0.9f}, false},
        {{nan, 0.0f}, false},
        {{0.5f, -0.1f}, false},
        {{1.5f, 0.0f}, false},
        {{std::numeric_limits<float>::infinity(), 0.0f}, false},
    };
    for (const auto& [shares, taken] : cases)
    {
        SMainTurretBlob main;
        main.inventory = TwoWeapons();
        main.alignment = shares;
        // A valid step, so that the shares alone decide the result.
        main.alignmentStep = 0.02f;
        SMainTurretBlob mainBack;
        EXPECT_EQ(ReadMainTurretBlob(WriteMainTurretBlob(main), 2, mainBack), taken) << shares[0] << " " << shares[1];
        SBonusTurretBlob bonus;
        bonus.alignment = shares;
        SBonusTurretBlob bonusBack;
        EXPECT_EQ(ReadBonusTurretBlob(WriteBonusTurretBlob(bonus), 2, bonusBack), taken)
            << shares[0] << " " << shares[1];
    }
}

// Every hit scales the shares by 1 - step: a step outside 0..1 would turn
// them negative or grow their sum past 1 on the client.
TEST(WorldBlobs, AHitStepOutsideZeroToOneIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both ends are allowed. A step of 5 would scale a share of 0.3 by -4 to -1.2, and a step of
    // -3 would scale it by 4 to 1.2.
    const std::vector<std::pair<float, bool>> cases = {
        {0.02f, true}, {0.0f, true}, {1.0f, true},
        {-3.0f, false}, {1.01f, false}, {5.0f, false}, {nan, false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& [step, taken] : cases)
    {
        SMainTurretBlob main;
        main.inventory = TwoWeapons();
        // Valid shares with a sum of 0.5, so that only the step can cause a refusal.
        main.alignment = {0.3f, 0.2f};
        main.alignmentStep = step;
        SMainTurretBlob mainBack;
        EXPECT_EQ(ReadMainTurretBlob(WriteMainTurretBlob(main), 2, mainBack), taken) << step;
        SBonusTurretBlob bonus;
        bonus.alignment = {0.3f, 0.2f};
        bonus.alignmentStep = step;
        SBonusTurretBlob bonusBack;
        EXPECT_EQ(ReadBonusTurretBlob(WriteBonusTurretBlob(bonus), 2, bonusBack), taken) << step;
    }
}

TEST(WorldBlobs, LevelNameKeepsItsZeroWithinTheElement)
{
    EXPECT_EQ(LevelNameBytes("Test Track"), TBytes({'T', 'e', 's', 't', ' ', 'T', 'r', 'a', 'c', 'k', 0}));
    // A long name is cut to 254 characters to leave room for the zero. The 255-character name
    // below loses its last character for the same reason.
    const TBytes longName = LevelNameBytes(std::string(300, 'x'));
    ASSERT_EQ(longName.size(), 255u);
    EXPECT_EQ(longName.back(), 0);
    EXPECT_EQ(LevelNameBytes(std::string(255, 'y')).size(), 255u);
}

TEST(WorldBlobs, RacerBlobMatchesItsLayoutAndRoundTrips)
{
    SRacerBlob blob;
    blob.team = 2;
    blob.baseAccel = 1.5f;
    blob.autoRighting = 1;
    blob.playerKind = BLOB_AI_PLAYER;
    blob.inventory = TwoWeapons();
    blob.effects = {{3, 4.5f, 2.0f, true}};

    // Byte 0 is the team, 1 to 4 the acceleration, 5 the righting flag, 6 the player kind, 7 the
    // weapon count and 8 the current weapon. Weapons start at byte 9, so with two of them the
    // effect count sits at 9 + 18 = 27.
    TBytes expected = {2};
    F32(expected, 1.5f);
    expected.insert(expected.end(), {1, 1, 2, 5, 0});
    F32(expected, 12.0f);
    F32(expected, 0.25f);
    expected.push_back(5);
    F32(expected, 3.0f);
    F32(expected, 0.0f);
    expected.insert(expected.end(), {1, 3});
    F32(expected, 4.5f);
    F32(expected, 2.0f);
    expected.push_back(1);
    ASSERT_EQ(WriteRacerBlob(blob), expected);
    // The last 10 bytes are the one effect: a type byte, two floats and a flag byte.
    EXPECT_EQ(expected.size(), 9u + 2 * 9 + 1 + 10);

    SRacerBlob back;
    ASSERT_TRUE(ReadRacerBlob(expected, back));
    EXPECT_EQ(back.team, 2);
    EXPECT_EQ(back.playerKind, BLOB_AI_PLAYER);
    ASSERT_EQ(back.inventory.weapons.size(), 2u);
    EXPECT_EQ(back.inventory.current, 5);
    EXPECT_EQ(back.inventory.weapons[1].type, 5);
    EXPECT_EQ(back.inventory.weapons[0].reload, 0.25f);
    ASSERT_EQ(back.effects.size(), 1u);
    EXPECT_TRUE(back.effects[0].positive);
    EXPECT_EQ(back.effects[0].timeLeft, 4.5f);

    // Counts that claim more than the blob holds, or bytes left over.
    const std::vector<std::pair<const char*, TBytes>> bad = {
        {"empty", {}},
        {"weapon count too large", [&] { TBytes b = expected; b[7] = 200; return b; }()},
        {"effect count too large", [&] { TBytes b = expected; b[9 + 18] = 3; return b; }()},
        {"effect count too small", [&] { TBytes b = expected; b[9 + 18] = 0; return b; }()},
        {"cut in a weapon", TBytes(expected.begin(), expected.begin() + 14)},
        {"one byte long", [&] { TBytes b = expected; b.push_back(9); return b; }()},
    };
    // Three effects would need 30 bytes where 10 remain, and a count of zero leaves those 10
    // unread. The cut at 14 ends five bytes into the first weapon.
    for (const auto& [name, bytes] : bad)
    {
        SRacerBlob out;
        EXPECT_FALSE(ReadRacerBlob(bytes, out)) << name;
    }
}

TEST(WorldBlobs, TurretPaintAndPowerupBlobsRoundTrip)
{
    SMainTurretBlob main;
    main.inventory = TwoWeapons();
    main.alignment = {0.3f, 0.7f};
    main.alignmentStep = 0.02f;
    main.team = 1;
    const TBytes mainBytes = WriteMainTurretBlob(main);
    // Weapon count and current weapon, two weapons, two shares, the step and the team: 33 bytes.
    // No share count is stored, so the reader has to be told it.
    ASSERT_EQ(mainBytes.size(), 2u + 18 + 8 + 4 + 1);
    EXPECT_EQ(mainBytes.back(), 1);
    SMainTurretBlob mainBack;
    ASSERT_TRUE(ReadMainTurretBlob(mainBytes, 2, mainBack));
    EXPECT_EQ(mainBack.alignment, main.alignment);
    EXPECT_EQ(mainBack.alignmentStep, 0.02f);
    // The share count comes from the receiver's team count.
    EXPECT_FALSE(ReadMainTurretBlob(mainBytes, 3, mainBack));
    // With three shares the blob would have to be 37 bytes long and with one 29, so a receiver
    // with another team count refuses it.
    EXPECT_FALSE(ReadMainTurretBlob(mainBytes, 1, mainBack));
    EXPECT_FALSE(ReadMainTurretBlob(mainBytes, 9, mainBack));

    SBonusTurretBlob bonus;
    bonus.bonusKind = 1;
    bonus.alignment = {0.5f, 0.5f};
    bonus.alignmentStep = 0.02f;
    bonus.team = 8;
    TBytes bonusExpected;
    // The bonus kind takes four bytes, unlike the one-byte team at the end.
    U32(bonusExpected, 1);
    F32(bonusExpected, 0.5f);
    F32(bonusExpected, 0.5f);
    F32(bonusExpected, 0.02f);
    bonusExpected.push_back(8);
    ASSERT_EQ(WriteBonusTurretBlob(bonus), bonusExpected);
    SBonusTurretBlob bonusBack;
    ASSERT_TRUE(ReadBonusTurretBlob(bonusExpected, 2, bonusBack));
    EXPECT_EQ(bonusBack.bonusKind, 1u);
    EXPECT_FALSE(ReadBonusTurretBlob(TBytes(bonusExpected.begin(), bonusExpected.end() - 1), 2, bonusBack));

    std::uint8_t team = 0;
    EXPECT_EQ(WritePaintBlob(3), TBytes{3});
    EXPECT_TRUE(ReadPaintBlob(TBytes{3}, team));
    EXPECT_EQ(team, 3);
    // A paint blob is exactly one byte: neither an empty one nor a longer one is read.
    EXPECT_FALSE(ReadPaintBlob(TBytes{}, team));
    EXPECT_FALSE(ReadPaintBlob(TBytes{1, 2}, team));

    TBytes padExpected = {1};
    F32(padExpected, 7.5f);
    EXPECT_EQ(WritePowerupBlob({true, 7.5f}), padExpected);
    SPowerupBlob pad;
    ASSERT_TRUE(ReadPowerupBlob(padExpected, pad));
    EXPECT_TRUE(pad.available);
    EXPECT_EQ(pad.respawnTimer, 7.5f);
    EXPECT_FALSE(ReadPowerupBlob(TBytes{1, 0, 0}, pad));

    // The fraction is dropped and the low eight bits kept: 258 - 256 = 2, and -1 wraps to 255. A
    // value far beyond the integer range gives 0; in C++ a direct cast of such a float to an
    // integer is undefined.
    EXPECT_EQ(FlagByte(2.9f), 2);
    EXPECT_EQ(FlagByte(258.0f), 2);
    EXPECT_EQ(FlagByte(-1.0f), 255);
    EXPECT_EQ(FlagByte(1e30f), 0);
}

TEST(WorldBlobs, PaintMapIsCutIntoChunksAndAppliedBack)
{
    const size_t vertices = 65 * 65;
    std::vector<float> colours(vertices * 4), heights(vertices);
    for (size_t v = 0; v < vertices; ++v)
    {
        // The values are whole 255ths, so each survives the trip through one byte.
        for (size_t c = 0; c < 4; ++c)
            colours[v * 4 + c] = static_cast<float>((v * 7 + c * 31) % 256) / 255.0f;
        heights[v] = static_cast<float>(v) * 0.5f;
    }
    const std::vector<SPaintChunk> chunks = BuildPaintChunks(colours, heights);
    ASSERT_EQ(chunks.size(), 21u);
    std::vector<size_t> sizes;
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        EXPECT_EQ(chunks[i].index, static_cast<int>(i));
        sizes.push_back(chunks[i].bytes.size());
    }
    std::vector<size_t> expected;
    // A colour pass has one byte for each of the 4225 vertices: 1999 + 1999 + 227.
    for (int pass = 0; pass < 4; ++pass)
        expected.insert(expected.end(), {1999, 1999, 227});
    // Heights are four-byte floats, 16900 bytes in all: 8 x 1996 + 932. As 1996 is a multiple of
    // four, no float is split between two chunks.
    expected.insert(expected.end(), 8, 1996);
    expected.push_back(932);
    EXPECT_EQ(sizes, expected);
    // Four colour passes of three chunks take indices 0 to 11, so the heights begin at 12.
    EXPECT_EQ(chunks[12].pass, 4);
    EXPECT_EQ(chunks[0].bytes[1], 7);  // byte = value x 255 + 0.5

    // Received in another order and with a repeated chunk.
    std::vector<SPaintChunk> received(chunks.rbegin(), chunks.rend());
    // The receiver has to order by index and drop the repeat. Counted twice, this chunk would add
    // 1999 bytes to pass 1 and overrun its vertices.
    received.push_back(chunks[3]);
    std::vector<float> gotColours(vertices * 4, 0.0f), gotHeights(vertices, -1.0f);
    std::string error;
    ASSERT_TRUE(CPaintMapReceiver(vertices).Apply(21, received, gotColours, gotHeights, error));
    EXPECT_EQ(gotHeights, heights);
    // Colours may be off by half a byte step from rounding, whereas heights travel as floats and
    // must match exactly.
    for (size_t i = 0; i < colours.size(); ++i)
        ASSERT_NEAR(gotColours[i], colours[i], 0.5f / 255.0f) << i;
}

TEST(WorldBlobs, BadPaintTransfersLeaveTheMapAsItIs)
{
    const size_t vertices = 10;
    std::vector<float> colours(vertices * 4, 1.0f), heights(vertices, 1.0f);
    // Ten vertices give four colour chunks of 10 bytes and one height chunk of 40, so indices 0 to
    // 3 are colours and 4 is the heights.
    const std::vector<SPaintChunk> chunks = BuildPaintChunks(colours, heights);
    auto apply = [&](int count, std::vector<SPaintChunk> in, size_t clientVertices, std::vector<float>& c,
                     std::vector<float>& h) {
        // Refilled on each call with values that differ from the 1.0 being sent, so a map left
        // alone can be told from one written to.
        c.assign(clientVertices * 4, 0.25f);
        h.assign(clientVertices, 3.0f);
        std::string error;
        return CPaintMapReceiver(clientVertices).Apply(count, std::move(in), c, h, error);
    };
    std::vector<float> c, h;

    EXPECT_FALSE(apply(-1, chunks, vertices, c, h));
    EXPECT_FALSE(apply(CPaintMapReceiver::MaxChunks + 1, chunks, vertices, c, h));
    EXPECT_EQ(h, std::vector<float>(vertices, 3.0f));

    // No height data: heights stay (never flattened), colours arrive.
    std::vector<SPaintChunk> coloursOnly(chunks.begin(), chunks.begin() + 4);
    // Five chunks are announced but only four arrive; the missing height chunk does not fail the
    // transfer.
    EXPECT_TRUE(apply(5, coloursOnly, vertices, c, h));
    EXPECT_EQ(h, std::vector<float>(vertices, 3.0f));
    // The comparison is exact, so it uses this rounded factor for 1/255 rather than a plain 1.0f.
    EXPECT_EQ(c[0], 255 * 0.003921569f);

    // A host map larger than the client's: its chunks would write beyond
    // the client's vertices, so the transfer is refused whole.
    EXPECT_FALSE(apply(5, chunks, 6, c, h));
    EXPECT_EQ(h, std::vector<float>(6, 3.0f));
    EXPECT_EQ(c, std::vector<float>(24, 0.25f));

    // Chunks beyond the announced count are ignored, however bad.
    std::vector<SPaintChunk> odd = chunks;
    // With four chunks announced only indices 0 to 3 count, so neither the bad pass nor the ragged
    // length of chunk 4 matters.
    odd[4].pass = 7;
    odd[4].bytes.push_back(1);
    EXPECT_TRUE(apply(4, odd, vertices, c, h));
    EXPECT_EQ(h, std::vector<float>(vertices, 3.0f));
    EXPECT_EQ(c[0], 255 * 0.003921569f);
}

TEST(WorldBlobs, ARefusedPaintChunkRefusesTheTransferAndIsNamed)
{
    // Two colour chunks a pass and six height chunks: a chunk that cannot
    // be placed would shift every later chunk of its pass.
    const size_t vertices = 2500;
    std::vector<float> colours(vertices * 4), heights(vertices);
    for (size_t v = 0; v < vertices; ++v)
    {
        colours[v * 4] = static_cast<float>(v % 255) / 255.0f;
        heights[v] = static_cast<float>(v);
    }
    const std::vector<SPaintChunk> good = BuildPaintChunks(colours, heights);
    // Each of the four colour passes is 1999 + 501 bytes, which makes 8 chunks. The heights are
    // 10000 bytes, 5 x 1996 + 20, which makes 6 more.
    ASSERT_EQ(good.size(), 14u);
    ASSERT_EQ(good[1].pass, 0);
    ASSERT_EQ(good[8].pass, HeightPass);

    struct SCase
    {
        const char* what;
        size_t clientVertices;
        std::function<void(std::vector<SPaintChunk>&)> spoil;
        // Index of the chunk the error must name, which need not be the spoiled one.
        int firstRefused;
    };
    // A chunk of 2600 bytes exceeds the 2500 vertices by itself. One of 2000 fits, but the next
    // 501 reach 2501, so chunk 1 is refused. With 2400 vertices the unspoiled 1999 + 501 also
    // fails at chunk 1. A height chunk of 1995 bytes is not a whole number of floats.
    const std::vector<SCase> cases = {
        {"a first chunk too long for the map", vertices,
         [](std::vector<SPaintChunk>& c) { c[0].bytes.resize(2600, 9); }, 0},
        {"a first chunk that leaves no room for the second", vertices,
         [](std::vector<SPaintChunk>& c) { c[0].bytes.resize(2000, 9); }, 1},
        {"a ragged first height chunk", vertices, [](std::vector<SPaintChunk>& c) { c[8].bytes.resize(1995); }, 8},
        {"a chunk of no pass", vertices, [](std::vector<SPaintChunk>& c) { c[3].pass = 9; }, 3},
        {"a host map larger than the client's", 2400, [](std::vector<SPaintChunk>&) {}, 1},
    };
    for (const SCase& k : cases)
    {
        // A new copy for each case, so that one case's damage does not reach the next.
        std::vector<SPaintChunk> chunks = good;
        k.spoil(chunks);
        std::vector<float> c(k.clientVertices * 4, 0.25f), h(k.clientVertices, 3.0f);
        std::string error;
        EXPECT_FALSE(CPaintMapReceiver(k.clientVertices).Apply(14, chunks, c, h, error)) << k.what;
        // Earlier chunks may have been good, yet nothing of them may show: a refused transfer
        // leaves both arrays as they were.
        EXPECT_EQ(c, std::vector<float>(k.clientVertices * 4, 0.25f)) << k.what;
        EXPECT_EQ(h, std::vector<float>(k.clientVertices, 3.0f)) << k.what;
        // The space after the number keeps "chunk 1" from matching "chunk 10" or a later one.
        EXPECT_NE(error.find("chunk " + std::to_string(k.firstRefused) + " "), std::string::npos)
            << k.what << ": " << error;
    }
}
