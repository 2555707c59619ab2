#include "net/NetworkEngine.h"

#include <algorithm>

namespace NETWORK
{
void CNetworkEngine::StorePacket(SClientConnection& peer, std::uint16_t sequence)
{
    peer.unacknowledged.push_back({mTemplate});
    peer.lastReliableSent = sequence;
}

bool CNetworkEngine::Resend(SClientConnection& peer, std::string& error)
{
    size_t sent = 0;
    for (auto it = peer.unacknowledged.begin(); it != peer.unacknowledged.end() && sent < MaxPacketSize;)
    {
        // The newest acknowledgement rides along with every copy.
        it->packet.Header().SetAcknowledgement(peer.lastDeliveredReliable);
        if (!SendPacket(it->packet, peer.address, error))
            return false;
        if (it->firstSentAt < 0.0)
            it->firstSentAt = mClock;
        sent += it->packet.Size();
        if (!it->packet.Header().HasReliable())
            it = peer.unacknowledged.erase(it);
        else
            ++it;
    }
    return true;
}

bool CNetworkEngine::FollowsLastDelivered(const SClientConnection& peer, std::uint16_t previous,
                                          std::uint16_t sequence)
{
    return previous != 0 && previous == peer.lastDeliveredReliable && sequence != previous;
}

void CNetworkEngine::Acknowledge(SClientConnection& peer, std::uint16_t ack)
{
    // The peer delivers reliable packets in the order they were stored, so
    // an acknowledgement covers the stored packet of exactly that number and
    // every one before it. One that names no stored packet (a stale or a
    // repeated one) covers nothing: comparing numbers instead would, after
    // a long silence, take a new packet for an old one.
    if (ack == 0)
        return;
    auto acked = std::find_if(peer.unacknowledged.begin(), peer.unacknowledged.end(),
                              [&](const SClientConnection::SStored& s) { return s.packet.Sequence() == ack; });
    if (acked != peer.unacknowledged.end())
        peer.unacknowledged.erase(peer.unacknowledged.begin(), std::next(acked));
}

bool CNetworkEngine::DefersReliable(SClientConnection& peer, const CNetPacket& packet)
{
    const std::uint16_t sequence = packet.Header().Sequence();
    const std::uint16_t previous = packet.Header().PreviousReliable();
    // The packet that follows the last one delivered names it as its
    // previous reliable: it is next however far its own number has moved on
    // meanwhile (every flush takes a number, reliable or not, so a long
    // reliable silence puts it more than half the sequence space ahead).
    if (FollowsLastDelivered(peer, previous, sequence))
        return false;
    // Already delivered: its acknowledgement goes out with every flush.
    if (!SequenceAfter(sequence, peer.lastDeliveredReliable))
        return true;
    const bool inOrder = previous == 0 || previous == peer.lastDeliveredReliable;
    if (inOrder)
        return false;
    if (!SequenceAfter(previous, peer.lastDeliveredReliable))
        return true;
    bool parked = false;
    for (const CNetPacket& p : peer.parked)
        parked = parked || p.Sequence() == sequence;
    if (!parked && peer.parked.size() < MaxParked)
        peer.parked.push_back(packet);
    return true;
}

void CNetworkEngine::DeliverReliable(SClientConnection& peer, const CNetPacket& packet)
{
    for (const CNetMessage& m : packet.ReliableMessages())
    {
        if (!Accepts(peer, m))
            continue;
        if (m.GetType() == MSG_SNAPSHOT_APPLIED)
        {
            if (peer.state == PEER_CONFIRMING)
            {
                peer.state = PEER_IN_SESSION;
                // What was sent while the client loaded could not be
                // acknowledged then: its age counts from now, or the
                // session's short limit would end the client the moment it
                // has joined.
                for (SClientConnection::SStored& stored : peer.unacknowledged)
                    if (stored.firstSentAt >= 0.0)
                        stored.firstSentAt = mClock;
            }
            continue;
        }
        AppendIncoming(m);
    }
    peer.lastDeliveredReliable = packet.Sequence();
}

void CNetworkEngine::DeliverParked(SClientConnection& peer)
{
    for (bool found = true; found;)
    {
        found = false;
        for (auto it = peer.parked.begin(); it != peer.parked.end(); ++it)
        {
            if (FollowsLastDelivered(peer, it->Header().PreviousReliable(), it->Sequence()))
            {
                DeliverReliable(peer, *it);
                peer.parked.erase(it);
                found = true;
                break;
            }
            if (!SequenceAfter(it->Sequence(), peer.lastDeliveredReliable))
            {
                peer.parked.erase(it);
                found = true;
                break;
            }
        }
    }
}
}
