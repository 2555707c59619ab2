// libFuzzer target for the datagram and message parsers: whatever arrives,
// parsing stays inside the bytes, and what parses serialises and parses again.
#include "net/NetPacket.h"
#include "platform/base/ByteReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static void CheckPacket(const std::uint8_t* data, size_t size)
{
    CNetPacket packet;
    if (!CNetPacket::Parse(data, size, packet))
        return;
    std::vector<unsigned char> out(NETWORK::MaxPacketSize);
    const size_t written = packet.Serialize(out.data(), out.size());
    if (written == 0 || written > size)
        std::abort();
    CNetPacket again;
    if (!CNetPacket::Parse(out.data(), written, again) || again.ReliableCount() != packet.ReliableCount() ||
        again.UnreliableCount() != packet.UnreliableCount())
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CheckPacket(data, size);

    // The same bytes behind a header that passes its checks, so the fuzzer
    // spends its time on the messages.
    if (size + NETWORK::HeaderSize <= NETWORK::MaxPacketSize)
    {
        std::vector<unsigned char> datagram(NETWORK::HeaderSize + size);
        SPacketHeader header;
        header.SetLength(static_cast<std::uint16_t>(datagram.size()));
        std::memcpy(datagram.data(), header.Bytes().data(), NETWORK::HeaderSize);
        if (size)
            std::memcpy(datagram.data() + NETWORK::HeaderSize, data, size);
        CheckPacket(datagram.data(), datagram.size());
    }

    PLATFORM::CByteReader reader(data, size);
    CNetMessage message;
    while (reader.Remaining() && CNetMessage::Parse(reader, message))
        if (message.ByteSize() > size)
            std::abort();
    return 0;
}
