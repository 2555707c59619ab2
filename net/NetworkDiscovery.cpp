/*
 * A host broadcasts one short message describing its game, and a separate thread on the discovery
 * port turns the announcements it hears into the server list. Update drives the broadcasts and the
 * pruning, while HandleAnnouncement runs on the discovery thread, so mServers is only touched with
 * mServersMutex held. Entries are stamped with the local clock on arrival, which is what pruning
 * measures against.
 */
#include "net/NetworkEngine.h"

#include "net/PeerText.h"
#include "platform/base/Clock.h"

namespace NETWORK
{
void CNetworkEngine::AnnounceServer()
{
    CNetPacket packet = ControlPacket(PACKET_ANNOUNCEMENT);
    CNetMessage info(MSG_SERVER_INFO);
    info.SetString(0, mGame->CurrentLevelName());
    info.SetS8(1, static_cast<std::int8_t>(mMaxPlayers.load()));
    info.SetS8(2, static_cast<std::int8_t>(mMaxTeams.load()));
    // The host has no peer record of itself, hence the one added: three clients are announced as
    // four players.
    info.SetS8(3, static_cast<std::int8_t>(ClientCount() + 1));
    packet.AddMessage(info);
    unsigned char buffer[MaxPacketSize];
    const size_t size = packet.Serialize(buffer, sizeof buffer);
    std::string error;
    const PLATFORM::SNetAddress to{mParams.broadcastAddress, mParams.discoveryPort};
    if (!size || !mTransport->Send(buffer, size, to, true, error))
        DebugLine("Error sending data in BroadcastPacket. " + error);
}

void CNetworkEngine::PruneServers(double maxAge)
{
    const double now = PLATFORM::GetClock().Seconds();
    std::lock_guard<std::mutex> lock(mServersMutex);
    mServers.remove_if([&](const SServerInfo& s) { return now - s.GetTime() > maxAge; });
}

bool CNetworkEngine::GetServerInfo(unsigned index, SServerInfo& out) const
{
    std::lock_guard<std::mutex> lock(mServersMutex);
    // The list can shrink between a caller's ServerCount and this call, so an index past the end
    // is an ordinary case and yields a reset entry.
    if (index >= mServers.size())
    {
        out.Reset();
        return false;
    }
    out = *std::next(mServers.begin(), index);
    return true;
}

void CNetworkEngine::StartDiscovery()
{
    // Set before the bind, so a port that cannot be opened is tried once and not again on every
    // Update.
    mDiscoveryStarted = true;
    std::string error;
    auto socket = mTransport->Bind(PLATFORM::AnyAddress, mParams.discoveryPort, true, error);
    if (!socket)
    {
        DebugLine("UDPCNetworkEngine: bind error " + error);
        return;
    }
    mDiscovery = std::make_unique<SReceiveContext>();
    mDiscovery->socket = std::move(socket);
    SReceiveContext* context = mDiscovery.get();
    mDiscovery->thread = std::thread([this, context] { DiscoveryLoop(context); });
}

void CNetworkEngine::StopDiscovery()
{
    StopContext(mDiscovery);
}

void CNetworkEngine::HandleAnnouncement(const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from)
{
    CNetPacket packet;
    if (!CNetPacket::Parse(data, size, packet) || packet.Header().Type() != PACKET_ANNOUNCEMENT ||
        packet.ReliableCount() != 0 || packet.UnreliableCount() != 1 ||
        packet.Unreliable(0).GetType() != MSG_SERVER_INFO)
        return;
    const CNetMessage& m = packet.Unreliable(0);
    SServerInfo entry;
    entry.SetAddress(PLATFORM::AddressToText(from.ip));
    entry.SetLevelName(Printable(m.Element(0)));
    entry.SetMaxPlayers(m.GetS8(1));
    entry.SetMaxTeams(m.GetS8(2));
    entry.SetNumPlayers(m.GetS8(3));
    entry.SetTime(PLATFORM::GetClock().Seconds());

    std::lock_guard<std::mutex> lock(mServersMutex);
    bool replaced = false;
    for (SServerInfo& s : mServers)
        if (s.GetAddress() == entry.GetAddress())
        {
            s = entry;
            replaced = true;
        }
    // A full list still refreshes servers it knows and ignores only new addresses.
    if (!replaced && mServers.size() < MaxServers)
        mServers.push_back(entry);
}
}
