/*
 * Checks the byte layout and the rules of the network packets without a socket. Headers and
 * messages are built through their setters, compared with bytes and offsets written out by hand,
 * then serialized and parsed back. Messages added to a packet go into an unreliable or a reliable
 * list according to their type, and the later tests rely on the unreliable ones coming first in
 * the datagram. Damaged copies of one good datagram show that parsing refuses as a whole, and the
 * last test covers the order of sequence numbers across the wrap.
 */
#include "net/NetPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace NETWORK;

namespace
{
// Hands Serialize the largest buffer a packet may need, then shrinks it to the count returned. A
// refusal returns 0 and so gives an empty vector.
std::vector<unsigned char> Serialized(CNetPacket& packet)
{
    std::vector<unsigned char> out(MaxPacketSize);
    out.resize(packet.Serialize(out.data(), out.size()));
    return out;
}

// Sets only the id and the first float; the other elements stay zero, so two calls with the same
// arguments give equal messages.
CNetMessage State(int carId, float x)
{
    CNetMessage m(MSG_OBJECT_STATE);
    m.SetS32(0, carId);
    m.SetFloat(1, x);
    return m;
}
}

TEST(NetHeader, NewHeaderAndFieldBytesAreBigEndian)
{
    SPacketHeader h;
    // Bytes 4 and 5 hold the length, 18 for a header alone; the bytes not listed are zero.
    const unsigned char fresh[HeaderSize] = {0x1D, 0xE1, 0, 0, 0, 18};
    EXPECT_EQ(0, std::memcmp(h.Bytes().data(), fresh, HeaderSize));

    h.SetSessionId(0x1234);
    h.SetSequence(0xABCD);
    h.SetType(PACKET_JOIN_ACCEPT);
    h.SetReliable(true);
    h.SetFromHost(true);
    h.SetPreviousReliable(0x0102);
    h.SetAcknowledgement(0xFFFE);
    // After the two fixed bytes come session, length, sequence, flags, previous reliable and
    // acknowledgement, two bytes each, high byte first; the last four stay zero. The flags 0xC006
    // are 0x8000 for the host, 0x4000 for reliable and type 6 in the low bits.
    const unsigned char expect[HeaderSize] = {0x1D, 0xE1, 0x12, 0x34, 0x00, 0x12, 0xAB, 0xCD, 0xC0,
                                              0x06, 0x01, 0x02, 0xFF, 0xFE, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(h.Bytes().data(), expect, HeaderSize));

    // Setting the type keeps the other flag bits; clearing a bit keeps the type.
    h.SetType(PACKET_DISCONNECT);
    h.SetReliable(false);
    // 0xC006 becomes 0xC007 with the new type, and clearing 0x4000 leaves 0x8007.
    EXPECT_EQ(h.Flags(), 0x8007);
    EXPECT_TRUE(h.FromHost());
    EXPECT_EQ(h.Type(), 7);
}

TEST(NetMessage, TemplateSizesAndOffsets)
{
    // Size of a new message and the offset of its last element, per type.
    struct Row
    {
        int type;
        unsigned size;
        int elements;
        unsigned lastOffset;
        bool reliable;
    };
    // Sizes count the leading type byte. Type 0 is 1 + 4 for the id + 9 floats of 4 bytes = 41, so
    // its last float starts at 37. A string counts here with its length prefix only, since a new
    // message's strings are empty.
    const Row rows[] = {
        {0, 41, 10, 37, false}, {1, 5, 4, 4, false},   {2, 9, 2, 5, false},    {3, 9, 2, 5, false},
        {4, 34, 9, 30, true},   {5, 5, 1, 1, true},    {6, 35, 13, 31, true},  {7, 6, 2, 5, true},
        {8, 6, 2, 5, true},     {9, 7, 2, 5, true},    {10, 10, 4, 8, true},   {11, 9, 2, 5, true},
        {12, 9, 2, 5, true},    {13, 9, 2, 5, true},   {14, 9, 2, 5, true},    {15, 17, 4, 13, true},
        {16, 9, 2, 5, true},    {17, 9, 2, 5, true},   {18, 9, 2, 5, true},    {19, 10, 3, 6, true},
        {20, 10, 3, 6, true},   {21, 9, 2, 5, true},   {22, 2, 1, 1, true},    {23, 1, 0, 0, true},
        {24, 1, 0, 0, true},    {25, 1, 0, 0, true},   {26, 1, 0, 0, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.type);
        CNetMessage m(r.type);
        EXPECT_EQ(m.GetType(), r.type);
        EXPECT_EQ(m.ByteSize(), r.size);
        EXPECT_EQ(m.ElementCount(), r.elements);
        EXPECT_EQ(m.IsReliable(), r.reliable);
        // Types 23 to 26 are a bare type byte and have no last element to ask for.
        if (r.elements)
        {
            EXPECT_EQ(m.ElementOffset(r.elements - 1), r.lastOffset);
        }
        for (unsigned i = 1; i < r.size; ++i)
            EXPECT_EQ(m.Data()[i], 0);
    }
    // The world-object message's offsets after its four strings.
    CNetMessage w(MSG_WORLD_OBJECT);
    EXPECT_TRUE(w.IsVariableLength());
    // The type byte and four one-byte length prefixes make 5. "Car" adds 3 and "Body" 4, which
    // moves element 4 to 12 and the size from 35 to 42. An element's size includes its prefix, so
    // "Body" takes 5.
    EXPECT_EQ(w.ElementOffset(4), 5u);
    w.SetString(0, "Car");
    w.SetString(2, "Body");
    EXPECT_EQ(w.ElementOffset(4), 12u);
    EXPECT_EQ(w.ElementSize(2), 5u);
    EXPECT_EQ(w.ByteSize(), 42u);
}

TEST(NetMessage, ElementIndexFunctions)
{
    for (int t = 0; t < MessageTypeCount; ++t)
    {
        SCOPED_TRACE(t);
        // Types 1, 6, 8 and 22 upward name no object, and the lookup answers -1 for them.
        const bool hasId = t == 0 || t == 2 || t == 3 || t == 4 || t == 5 || t == 7 || (t >= 9 && t <= 21);
        EXPECT_EQ(ObjectIdIndex(t), hasId ? 0 : -1);
        const bool second = t == 4 || t == 11 || t == 12 || t == 13 || t == 14 || t == 16 || t == 21;
        EXPECT_EQ(SecondIdIndex(t), second ? 1 : -1);
    }
    // The projectile's kind is element 2; its position follows it.
    EXPECT_EQ(PosXIndex(MSG_PROJECTILE), 3);
    EXPECT_EQ(PosZIndex(MSG_PROJECTILE), 5);
    EXPECT_EQ(CNetMessage(MSG_PROJECTILE).ElementKind(PosXIndex(MSG_PROJECTILE)), ELEMENT_F32);
    EXPECT_EQ(PosXIndex(MSG_PAINT_BURST), 1);
    // An object state has its id at 0, its position at 1 to 3 and two axes at 4 to 9. A paint
    // burst has a position but no axes, and a chat has neither, hence -1.
    EXPECT_EQ(PosYIndex(MSG_OBJECT_STATE), 2);
    EXPECT_EQ(Axis1XIndex(MSG_OBJECT_STATE), 4);
    EXPECT_EQ(Axis2ZIndex(MSG_OBJECT_STATE), 9);
    EXPECT_EQ(Axis2ZIndex(MSG_PAINT_BURST), -1);
    EXPECT_EQ(PosXIndex(MSG_CHAT), -1);
}

TEST(NetMessage, ValuesStringsAndChecks)
{
    CNetMessage m(MSG_AMMUNITION);
    EXPECT_TRUE(m.SetFloat(2, 1.0f));
    // 1.0f is 0x3F800000 in IEEE 754, sent high byte first.
    const unsigned char one[] = {0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(m.Data() + m.ElementOffset(2), one, 4));
    EXPECT_TRUE(m.SetS32(0, -2));
    EXPECT_EQ(m.GetS32(0), -2);
    EXPECT_EQ(m.GetU32(0), 0xFFFFFFFEu);
    EXPECT_TRUE(m.SetS8(1, -3));
    EXPECT_EQ(m.GetS8(1), -3);
    EXPECT_FLOAT_EQ(m.GetFloat(2), 1.0f);

    // Wrong kind or index: nothing is written, reads give 0.
    EXPECT_FALSE(m.SetS8(0, 5));
    EXPECT_FALSE(m.SetS32(1, 5));
    EXPECT_FALSE(m.SetS32(3, 5));
    EXPECT_FALSE(m.SetS32(-1, 5));
    EXPECT_EQ(m.GetU8(7), 0);
    EXPECT_EQ(m.GetU16(0), 0);
    // The id still reads -2, so the refused SetS8 on this four-byte element changed nothing.
    EXPECT_EQ(m.GetS32(0), -2);
    // Asking for the text of an element that is no string gives this message, not an empty string.
    EXPECT_EQ(m.Element(0), "ERROR in CNetMessage::Element");
    EXPECT_EQ(m.GetData(0, nullptr), nullptr);
    EXPECT_FALSE(m.SetString(0, "x"));

    CNetMessage chat(MSG_CHAT);
    chat.SetString(0, std::string(300, 'a'));
    // The length prefix of a short string is one byte, so 300 characters are cut to 255.
    EXPECT_EQ(chat.Element(0).size(), 255u);
    EXPECT_EQ(chat.Data()[1], 255);
    CNetMessage chunk(MSG_PAINT_CHUNK);
    chunk.SetData(3, std::vector<unsigned char>(2500, 7).data(), 2500);
    unsigned length = 0;
    ASSERT_NE(chunk.GetData(3, &length), nullptr);
    // A long string has a two-byte prefix and its own limit of 2000 bytes. The 10 bytes before the
    // data are type, three fixed elements (4 + 1 + 2) and that prefix.
    EXPECT_EQ(length, 2000u);
    EXPECT_EQ(chunk.ByteSize(), 10u + 2000u);
    // A second write replaces the contents and shrinks the message: 10 + 2 bytes.
    chunk.SetString(3, "ab");
    EXPECT_EQ(chunk.ByteSize(), 12u);
}

TEST(NetPacket, RoundTripKeepsEveryMessage)
{
    CNetPacket packet;
    packet.Header().SetSessionId(77);
    packet.Header().SetSequence(9);
    packet.AddMessage(State(4, 1.5f));
    CNetMessage world(MSG_WORLD_OBJECT);
    world.SetString(0, "Racer00000004");
    // The explicit length 4 is needed: the text begins with a zero byte, at which a plain C string
    // would end.
    world.SetString(3, std::string("\x00\x05\x00\x07", 4));
    world.SetFloat(7, -3.25f);
    packet.AddMessage(world);
    CNetMessage chunk(MSG_PAINT_CHUNK);
    chunk.SetS32(0, 3);
    chunk.SetS16(2, 513);
    // 600 bytes need both bytes of the length prefix (0x0258), so a mistake in their order would
    // show.
    chunk.SetData(3, std::vector<unsigned char>(600, 0xAB).data(), 600);
    packet.AddMessage(chunk);
    packet.AddMessage(CNetMessage(MSG_SNAPSHOT_END));

    std::vector<unsigned char> bytes = Serialized(packet);
    ASSERT_EQ(bytes.size(), packet.Size());
    EXPECT_EQ(bytes.size(), 18u + 41u + world.ByteSize() + chunk.ByteSize() + 1u);

    CNetPacket back;
    ASSERT_TRUE(CNetPacket::Parse(bytes.data(), bytes.size(), back));
    // The test never set this flag itself; it follows from the reliable messages in the packet.
    EXPECT_TRUE(back.Header().HasReliable());
    EXPECT_EQ(back.Header().SessionId(), 77);
    EXPECT_EQ(back.Header().Length(), bytes.size());
    // Indices count within each list, so the world object, added second, is reliable message 0.
    // Order within a list is the order of adding.
    ASSERT_EQ(back.UnreliableCount(), 1u);
    ASSERT_EQ(back.ReliableCount(), 3u);
    EXPECT_EQ(back.Unreliable(0), State(4, 1.5f));
    EXPECT_EQ(back.Reliable(0), world);
    EXPECT_EQ(back.Reliable(0).Element(3), std::string("\x00\x05\x00\x07", 4));
    EXPECT_FLOAT_EQ(back.Reliable(0).GetFloat(7), -3.25f);
    EXPECT_EQ(back.Reliable(1), chunk);
    EXPECT_EQ(back.Reliable(1).GetS16(2), 513);
    EXPECT_EQ(back.Reliable(2).GetType(), MSG_SNAPSHOT_END);

    // An empty packet is its header; the reliable bit is never cleared by
    // serialising.
    CNetPacket empty;
    EXPECT_EQ(Serialized(empty).size(), 18u);
    EXPECT_FALSE(empty.Header().HasReliable());
}

TEST(NetPacket, SerializeRefusesASmallBuffer)
{
    CNetPacket packet;
    packet.AddMessage(CNetMessage(MSG_CHAT));
    // An empty chat is 2 bytes after the 18 of the header, so 19 is one byte short and 20 fits
    // exactly.
    unsigned char out[19];
    EXPECT_EQ(packet.Serialize(out, sizeof out), 0u);
    unsigned char fits[20];
    EXPECT_EQ(packet.Serialize(fits, sizeof fits), 20u);
}

TEST(NetPacket, StatesMergeNewestPerTypeAndObject)
{
    CNetPacket p;
    p.AddMessage(State(4, 1));
    p.AddMessage(State(5, 2));
    p.AddMessage(State(5, 3));
    p.AddMessage(State(4, 4));
    CNetMessage controls(MSG_CONTROLS);
    controls.SetS32(0, 4);
    p.AddMessage(controls);
    p.AddMessage(controls);
    CNetMessage announce(MSG_SERVER_INFO);
    p.AddMessage(announce);
    p.AddMessage(announce);
    // Four states shrink to two, one per car, each with its newest value. The equal controls merge
    // to one but stay apart from car 4's state, being of another type. Both announcements stay: 2
    // + 1 + 2 = 5.
    ASSERT_EQ(p.UnreliableCount(), 5u);
    EXPECT_FLOAT_EQ(p.Unreliable(0).GetFloat(1), 4);  // car 4 keeps its place
    EXPECT_FLOAT_EQ(p.Unreliable(1).GetFloat(1), 3);
    EXPECT_EQ(p.Unreliable(2).GetType(), MSG_CONTROLS);
    EXPECT_EQ(p.Unreliable(3).GetType(), MSG_SERVER_INFO);

    // Reliable messages are never merged.
    CNetMessage splat(MSG_REMOVE_SPLAT);
    p.AddMessage(splat);
    p.AddMessage(splat);
    EXPECT_EQ(p.ReliableCount(), 2u);
}

TEST(NetPacket, MalformedDatagramsAreRefused)
{
    CNetPacket good;
    CNetMessage chat(MSG_CHAT);
    chat.SetString(0, "hello");
    good.AddMessage(chat);
    good.AddMessage(State(4, 1));
    // The state is written first although it was added last: it starts at 18 and the chat at 18 +
    // 41 = 59, with its length byte at 60. The cases below index by this layout.
    const std::vector<unsigned char> base = Serialized(good);

    // Makes the header's length match the edited datagram, so that the length check passes and the
    // refusal must come from the message itself.
    auto withLength = [](std::vector<unsigned char> d) {
        d[4] = static_cast<unsigned char>(d.size() >> 8);
        d[5] = static_cast<unsigned char>(d.size());
        return d;
    };
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than a header", std::vector<unsigned char>(base.begin(), base.begin() + 17)});
    {
        auto d = base;
        d[0] = 0;
        cases.push_back({"wrong magic", d});
    }
    {
        auto d = base;
        // The length must equal the datagram's size exactly, too long and too short alike. The
        // size is 66, so changing the low byte alone never carries.
        d[5] += 1;
        cases.push_back({"length one more than size", d});
    }
    {
        auto d = base;
        d[5] -= 1;
        cases.push_back({"length one less than size", d});
    }
    {
        auto d = base;
        // Known types run from 0 to 26, so 27 is the first unknown one.
        d[18] = 27;
        cases.push_back({"unknown message type", d});
    }
    {
        auto d = base;
        d[18] = 200;
        cases.push_back({"message type far out of range", d});
    }
    {
        // Keeps 38 of the state's 41 bytes.
        std::vector<unsigned char> d(base.begin(), base.begin() + 18 + 38);
        cases.push_back({"fixed message cut short", withLength(d)});
    }
    {
        // The chat string claims 250 bytes, far past the datagram.
        auto d = base;
        d[18 + 41 + 1] = 250;
        cases.push_back({"string past the datagram", d});
    }
    {
        std::vector<unsigned char> d(base.begin(), base.begin() + 18);
        const unsigned char chunk[] = {10, 0, 0, 0, 3, 0, 0, 0, 0x07, 0xD1};  // 2001 bytes
        d.insert(d.end(), chunk, chunk + sizeof chunk);
        // Supplies the claimed 2001 bytes as far as a packet may hold them, so the limit is tested
        // rather than a missing payload.
        d.resize(d.size() + 2001 > MaxPacketSize ? MaxPacketSize : d.size() + 2001, 0);
        cases.push_back({"long string over its limit", withLength(d)});
    }
    {
        std::vector<unsigned char> d(base.begin(), base.begin() + 18);
        // The prefix claims 16 bytes but only two follow.
        const unsigned char chunk[] = {10, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x10, 1, 2};
        d.insert(d.end(), chunk, chunk + sizeof chunk);
        cases.push_back({"long string past the datagram", withLength(d)});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CNetPacket out;
        EXPECT_FALSE(CNetPacket::Parse(c.bytes.data(), c.bytes.size(), out));
        // Nothing of a refused datagram may remain, even where an earlier message was sound: the
        // case with the overlong chat string has an intact state before it.
        EXPECT_EQ(out.UnreliableCount() + out.ReliableCount(), 0u);
    }
    CNetPacket out;
    // The unedited datagram parses, so each refusal above is due to its edit.
    EXPECT_TRUE(CNetPacket::Parse(base.data(), base.size(), out));
    EXPECT_FALSE(CNetPacket::Parse(nullptr, 40, out));
}

TEST(NetSequence, WrapsAndComparesAcrossTheWrap)
{
    // The wrap skips 0: 65535 is followed by 1.
    EXPECT_EQ(NextSequence(65535), 1);
    EXPECT_EQ(NextSequence(1), 2);
    struct Row
    {
        std::uint16_t a, b;
        bool after;
    };
    // The rows fit a difference taken modulo 65536, with a after b when it is 1 to 32767. 3 -
    // 65530 gives 9, so 3 is after; 40000 - 1 gives 39999, so 40000 counts as before 1. 32768
    // against 1 is the largest step forward, 32767.
    const Row rows[] = {
        {2, 1, true},       {1, 2, false},     {5, 5, false},      {1, 65535, true},
        {65535, 1, false},  {3, 65530, true},  {0, 7, false},      {7, 0, true},
        {40000, 1, false},  {1, 40000, true},  {32768, 1, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SequenceAfter(r.a, r.b), r.after) << r.a << " after " << r.b;
}
