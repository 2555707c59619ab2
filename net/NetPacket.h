#pragma once
#include "net/NetMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace NETWORK
{
constexpr std::uint16_t PacketMagic = 7649;
constexpr unsigned HeaderSize = 18;
// A packet that we build stays below this size; a receiver reads at most
// one byte less.
constexpr unsigned MaxPacketSize = 2048;
constexpr unsigned MaxDatagramSize = MaxPacketSize - 1;

// Packet types (flags bits 0-3).
enum TPacketType : int
{
    PACKET_DATA = 0,
    PACKET_SNAPSHOT = 3,
    PACKET_ANNOUNCEMENT = 4,
    PACKET_JOIN_REQUEST = 5,
    PACKET_JOIN_ACCEPT = 6,
    PACKET_DISCONNECT = 7,
};

// The 18 header bytes in wire order (big-endian fields).
class SPacketHeader
{
public:
    SPacketHeader();

    std::uint16_t Magic() const { return Get(0); }
    void SetMagic(std::uint16_t v) { Set(0, v); }
    std::uint16_t SessionId() const { return Get(2); }
    void SetSessionId(std::uint16_t v) { Set(2, v); }
    std::uint16_t Length() const { return Get(4); }
    void SetLength(std::uint16_t v) { Set(4, v); }
    std::uint16_t Sequence() const { return Get(6); }
    void SetSequence(std::uint16_t v) { Set(6, v); }
    std::uint16_t Flags() const { return Get(8); }
    void SetFlags(std::uint16_t v) { Set(8, v); }
    std::uint16_t PreviousReliable() const { return Get(10); }
    void SetPreviousReliable(std::uint16_t v) { Set(10, v); }
    std::uint16_t Acknowledgement() const { return Get(12); }
    void SetAcknowledgement(std::uint16_t v) { Set(12, v); }
    std::uint32_t Spare() const { return (std::uint32_t(Get(14)) << 16) | Get(16); }
    void SetSpare(std::uint32_t v);

    bool FromHost() const { return Flags() & 0x8000; }
    void SetFromHost(bool on) { SetFlag(0x8000, on); }
    bool HasReliable() const { return Flags() & 0x4000; }
    void SetReliable(bool on) { SetFlag(0x4000, on); }
    int Type() const { return Flags() & 0x0F; }
    void SetType(int type) { SetFlags(static_cast<std::uint16_t>((Flags() & ~0x0F) | (type & 0x0F))); }

    const std::array<unsigned char, HeaderSize>& Bytes() const { return mBytes; }
    void SetBytes(const unsigned char* bytes);

private:
    std::uint16_t Get(int at) const { return static_cast<std::uint16_t>((mBytes[at] << 8) | mBytes[at + 1]); }
    void Set(int at, std::uint16_t v);
    void SetFlag(std::uint16_t bit, bool on) { SetFlags(static_cast<std::uint16_t>(on ? Flags() | bit : Flags() & ~bit)); }

    std::array<unsigned char, HeaderSize> mBytes{};
};

// One datagram: the header, then the unreliable and the reliable messages.
class CNetPacket
{
public:
    CNetPacket() = default;

    // Parses a received datagram. False (nothing usable) when it is shorter
    // than the header, carries another magic, its length field differs from
    // its size, a message type is unknown, or a message runs past the end.
    static bool Parse(const unsigned char* datagram, size_t size, CNetPacket& out);

    SPacketHeader& Header() { return mHeader; }
    const SPacketHeader& Header() const { return mHeader; }

    void Clear();
    size_t UnreliableCount() const { return mUnreliable.size(); }
    size_t ReliableCount() const { return mReliable.size(); }
    const CNetMessage& Unreliable(size_t i) const { return mUnreliable[i]; }
    const CNetMessage& Reliable(size_t i) const { return mReliable[i]; }
    const std::vector<CNetMessage>& UnreliableMessages() const { return mUnreliable; }
    const std::vector<CNetMessage>& ReliableMessages() const { return mReliable; }

    // 18 plus the byte sizes of all messages.
    size_t Size() const;

    // Reliable messages are appended. An unreliable state message (types 0,
    // 2 and 3) replaces the one already held for the same type and object
    // id, so only the newest state of each object travels; every other
    // unreliable message is appended.
    void AddMessage(const CNetMessage& message);

    // Writes the length field and the reliable bit, then the whole packet.
    // Returns the bytes written, or 0 when the packet does not fit.
    size_t Serialize(unsigned char* out, size_t capacity);

    // Header shortcuts.
    std::uint16_t Sequence() const { return mHeader.Sequence(); }
    void IncrementSequence();

private:
    SPacketHeader mHeader;
    std::vector<CNetMessage> mUnreliable;
    std::vector<CNetMessage> mReliable;
};

// True for the unreliable message types whose newest value per object is all
// that matters.
bool IsMergedState(int type);
// The next sequence number after s (65535 is followed by 1; 0 is never used).
std::uint16_t NextSequence(std::uint16_t s);
// Serial-number order of sequence numbers in 1-65535: true when a comes
// after b within half the space. 0 means "none" and comes before everything.
bool SequenceAfter(std::uint16_t a, std::uint16_t b);
}

using NETWORK::CNetPacket;
using NETWORK::SPacketHeader;
