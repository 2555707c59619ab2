/*
 * Builds and reads datagrams made of a fixed-size header and messages placed back to back.
 * AddMessage sorts messages into an unreliable and a reliable list, and Serialize writes them in
 * that order. Parse checks the header and passes each message through AddMessage, so a received
 * packet is sorted and merged like one being built.
 */
#include "net/NetPacket.h"

#include "platform/base/ByteReader.h"

#include <cstring>

namespace NETWORK
{
SPacketHeader::SPacketHeader()
{
    SetMagic(PacketMagic);
    SetLength(HeaderSize);
}

void SPacketHeader::Set(int at, std::uint16_t v)
{
    mBytes[at] = static_cast<unsigned char>(v >> 8);
    mBytes[at + 1] = static_cast<unsigned char>(v);
}

void SPacketHeader::SetSpare(std::uint32_t v)
{
    Set(14, static_cast<std::uint16_t>(v >> 16));
    Set(16, static_cast<std::uint16_t>(v));
}

void SPacketHeader::SetBytes(const unsigned char* bytes)
{
    std::memcpy(mBytes.data(), bytes, HeaderSize);
}

bool IsMergedState(int type)
{
    return type == MSG_OBJECT_STATE || type == MSG_CONTROLS || type == MSG_TURRET_HEADING;
}

std::uint16_t NextSequence(std::uint16_t s)
{
    return s == 65535 ? 1 : static_cast<std::uint16_t>(s + 1);
}

bool SequenceAfter(std::uint16_t a, std::uint16_t b)
{
    // 0 comes after nothing, and any other number comes after 0.
    if (a == 0)
        return false;
    if (b == 0)
        return true;
    // 65535 numbers in use (0 is skipped): distance from b forward to a.
    const int distance = (int(a) - int(b) + 65535) % 65535;
    // For a = 1 and b = 65535 the distance is 1, so 1 counts as later despite the wrap. For a = 5
    // and b = 10 it is 65530, more than half the circle, so 5 is earlier.
    return distance != 0 && distance <= 32767;
}

bool CNetPacket::Parse(const unsigned char* datagram, size_t size, CNetPacket& out)
{
    out = CNetPacket();
    if (!datagram || size < HeaderSize || size > MaxPacketSize)
        return false;
    out.mHeader.SetBytes(datagram);
    if (out.mHeader.Magic() != PacketMagic || out.mHeader.Length() != size)
        return false;
    PLATFORM::CByteReader reader(datagram, size);
    reader.Seek(HeaderSize);
    CNetMessage message;
    while (reader.Remaining() > 0)
    {
        if (!CNetMessage::Parse(reader, message))
        {
            // One bad message discards those already read; only the header remains in out.
            out.Clear();
            return false;
        }
        out.AddMessage(message);
    }
    return true;
}

void CNetPacket::Clear()
{
    // The header is kept, including its sequence number.
    mUnreliable.clear();
    mReliable.clear();
}

size_t CNetPacket::Size() const
{
    size_t size = HeaderSize;
    for (const CNetMessage& m : mUnreliable)
        size += m.ByteSize();
    for (const CNetMessage& m : mReliable)
        size += m.ByteSize();
    return size;
}

void CNetPacket::AddMessage(const CNetMessage& message)
{
    if (message.IsReliable())
    {
        mReliable.push_back(message);
        return;
    }
    const int type = message.GetType();
    if (IsMergedState(type))
    {
        const int idIndex = ObjectIdIndex(type);
        const std::uint32_t id = message.GetU32(idIndex);
        for (CNetMessage& held : mUnreliable)
        {
            if (held.GetType() == type && held.GetU32(idIndex) == id)
            {
                // The newer state takes the older one's place in the list, so a packet holds at
                // most one message per type and id here.
                held = message;
                return;
            }
        }
    }
    mUnreliable.push_back(message);
}

size_t CNetPacket::Serialize(unsigned char* out, size_t capacity)
{
    const size_t size = Size();
    // The header stores the length in 16 bits. A result of 0 means that nothing was written.
    if (!out || size > capacity || size > 0xFFFF)
        return 0;
    mHeader.SetLength(static_cast<std::uint16_t>(size));
    if (!mReliable.empty())
        mHeader.SetReliable(true);
    std::memcpy(out, mHeader.Bytes().data(), HeaderSize);
    size_t at = HeaderSize;
    for (const std::vector<CNetMessage>* list : {&mUnreliable, &mReliable})
        for (const CNetMessage& m : *list)
        {
            std::memcpy(out + at, m.Data(), m.ByteSize());
            at += m.ByteSize();
        }
    return at;
}

void CNetPacket::IncrementSequence()
{
    mHeader.SetSequence(NextSequence(mHeader.Sequence()));
}
}
