/*
 * Takes incoming datagrams to the message queue and, on each flush, sends the outgoing template to
 * the peers. A datagram is parsed, tried as a join packet, checked against the session id and its
 * sender, then delivered by sequence number. Both paths work on the peer list under mPeersMutex.
 * Receiving only marks a peer as leaving; the next flush removes it. What follows a removal is
 * gathered in an SFlushOutcome and carried out once the flush locks are released.
 */
#include "net/NetworkEngine.h"

namespace NETWORK
{
// ------------------------------------------------------- incoming packets

bool CNetworkEngine::Accepts(const SClientConnection& peer, const CNetMessage& message) const
{
    // A client takes every type from its peer except the snapshot confirmation, while a host
    // refuses whatever is not listed below. A playerId of 0 means no car, so such a peer cannot
    // steer even with a message that names car 0.
    const int type = message.GetType();
    if (!mServer)
        return type != MSG_SNAPSHOT_APPLIED;
    // A client may only steer its own car, talk, and confirm its snapshot.
    if (type == MSG_CONTROLS)
        return peer.playerId != 0 && message.GetU32(0) == peer.playerId;
    return type == MSG_CHAT || type == MSG_SNAPSHOT_APPLIED;
}

// Join packets are handled before the session id is compared, so they need not carry the current
// one.
void CNetworkEngine::HandleDatagram(const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from)
{
    CNetPacket packet;
    if (!CNetPacket::Parse(data, size, packet))
        return;
    if (HandleJoinPacket(packet, from))
        return;
    if (packet.Header().SessionId() != mSessionId)
        return;

    // Held to the end of the function, because the peer pointer leads into the list that Flush
    // erases from.
    std::lock_guard<std::mutex> peersLock(mPeersMutex);
    SClientConnection* peer = FindPeer(from.ip);
    if (!peer || !TakesSessionPacket(*peer, packet.Header().Type()))
        return;
    peer->lastHeard = mClock;
    ReceiveFromPeer(*peer, packet);
}

bool CNetworkEngine::HandleJoinPacket(const CNetPacket& packet, const PLATFORM::SNetAddress& from)
{
    const int type = packet.Header().Type();
    if (type == PACKET_JOIN_REQUEST)
    {
        if (mServer)
            HandleJoinRequest(from);
        return true;
    }
    if (type == PACKET_JOIN_ACCEPT)
    {
        if (!mServer)
            HandleJoinAccept(packet, from);
        return true;
    }
    return false;
}

// Not a pure test: a disconnect marks the peer and returns false, so the packet goes no further
// and lastHeard is not renewed.
bool CNetworkEngine::TakesSessionPacket(SClientConnection& peer, int type) const
{
    if (type == PACKET_DISCONNECT)
    {
        peer.leaving = true;
        return false;
    }
    if (type != PACKET_DATA && type != PACKET_SNAPSHOT)
        return false;
    // Only a host sends snapshots.
    return !(type == PACKET_SNAPSHOT && mServer);
}

// An old unreliable packet is dropped whole, but an old reliable one may be a resend whose
// messages are still needed. With lastSequence 10, reliable packet 8 still has its acknowledgement
// read and can deliver its reliable messages; its unreliable ones are skipped and lastSequence
// stays 10.
void CNetworkEngine::ReceiveFromPeer(SClientConnection& peer, const CNetPacket& packet)
{
    const SPacketHeader& header = packet.Header();
    const bool reliable = header.HasReliable();
    const std::uint16_t sequence = header.Sequence();
    if (!reliable && !SequenceAfter(sequence, peer.lastSequence))
        return;

    Acknowledge(peer, header.Acknowledgement());
    // A deferred packet delivers nothing yet, not even its unreliable messages, and leaves
    // lastSequence alone.
    if (reliable && DefersReliable(peer, packet))
        return;

    std::lock_guard<std::mutex> incomingLock(mIncomingMutex);
    DeliverUnreliable(peer, packet);
    if (!reliable)
        return;
    // Removes a parked copy of this packet first, so that DeliverParked cannot deliver it a second
    // time.
    peer.parked.remove_if([&](const CNetPacket& p) { return p.Sequence() == sequence; });
    DeliverReliable(peer, packet);
    DeliverParked(peer);
}

void CNetworkEngine::DeliverUnreliable(SClientConnection& peer, const CNetPacket& packet)
{
    const std::uint16_t sequence = packet.Header().Sequence();
    if (!SequenceAfter(sequence, peer.lastSequence))
        return;
    peer.lastSequence = sequence;
    for (const CNetMessage& m : packet.UnreliableMessages())
        if (Accepts(peer, m))
            AppendIncoming(m);
}

// ------------------------------------------------------------------ flush

void CNetworkEngine::Flush()
{
    SFlushOutcome outcome;
    {
        // Lock order is template, then peers. The template is cleared only after the whole list
        // has been served.
        std::lock_guard<std::mutex> templateLock(mTemplateMutex);
        const std::uint16_t sequence = FillTemplate();
        const bool reliable = mTemplate.ReliableCount() > 0;

        std::unique_lock<std::mutex> peersLock(mPeersMutex);
        FlushPeers(sequence, reliable, outcome);
        mTemplate.Clear();
    }
    FinishFlush(outcome);
}

void CNetworkEngine::FlushPeers(std::uint16_t sequence, bool reliable, SFlushOutcome& outcome)
{
    for (auto it = mPeers.begin(); it != mPeers.end();)
    {
        SClientConnection& peer = *it;
        // One template serves all peers, so these two fields must be set again for each before
        // StepPeer stores or sends it.
        mTemplate.Header().SetPreviousReliable(peer.lastReliableSent);
        mTemplate.Header().SetAcknowledgement(peer.lastDeliveredReliable);

        if (peer.leaving || TimedOut(peer))
        {
            const std::string address = PLATFORM::AddressToText(peer.address.ip);
            DebugLine("Host " + address + (peer.leaving ? " Disconnected." : " Timed Out."));
            if (!mServer)
            {
                // The session is over: nothing of this flush may touch
                // the record or the list again. The host record goes
                // first, so the disconnect sends nothing to a host that
                // is gone.
                mPeers.erase(it);
                outcome.lostHost = true;
                break;
            }
            it = DropPeer(it, outcome);
            continue;
        }

        const TPeerStep step = StepPeer(peer, sequence, reliable);
        if (step == TPeerStep::SendFailed)
        {
            // One peer that cannot be reached must not starve the others.
            ++it;
            continue;
        }
        if (step == TPeerStep::Refused)
        {
            outcome.refused.push_back(peer.address);
            it = DropPeer(it, outcome);
            continue;
        }

        std::string error;
        // Stored packets stay for the next flush when a send fails.
        if (!Resend(peer, error))
            DebugLine("Error sending data in CNetworkEngine::Flush. " + error);
        ++it;
    }
}

// In session, a reliable template is only stored here and left to the Resend that follows, while
// an unreliable one is sent at once and not kept. A confirming peer gets reliable templates stored
// but misses unreliable ones. Refused comes only from a failed snapshot step.
CNetworkEngine::TPeerStep CNetworkEngine::StepPeer(SClientConnection& peer, std::uint16_t sequence, bool reliable)
{
    bool keep = true;
    switch (peer.state)
    {
    case PEER_IN_SESSION:
        if (reliable)
            StorePacket(peer, sequence);
        else
        {
            std::string error;
            if (!SendPacket(mTemplate, peer.address, error))
            {
                DebugLine("Error sending data in CNetworkEngine::Flush. " + error);
                return TPeerStep::SendFailed;
            }
        }
        break;
    case PEER_ACCEPTED:
        if (mServer)
            keep = BuildSnapshot(peer);
        break;
    case PEER_SENDING_SNAPSHOT:
        keep = SendSnapshotPacket(peer, sequence);
        break;
    case PEER_CONFIRMING:
        if (reliable)
            StorePacket(peer, sequence);
        break;
    default:
        break;
    }
    return keep ? TPeerStep::Done : TPeerStep::Refused;
}

// Reads playerId before the erase destroys the record, and returns the next peer so the caller's
// loop can go on.
CNetworkEngine::TPeerList::iterator CNetworkEngine::DropPeer(TPeerList::iterator it, SFlushOutcome& outcome)
{
    if (it->playerId != 0)
        outcome.carsToAI.push_back(it->playerId);
    return mPeers.erase(it);
}

// Runs without the locks Flush took. A refused peer that had a car is in both lists: it gets the
// bye and its car goes to the AI.
void CNetworkEngine::FinishFlush(const SFlushOutcome& outcome)
{
    for (const PLATFORM::SNetAddress& address : outcome.refused)
        SendBye(address, 3);
    for (std::uint32_t car : outcome.carsToAI)
        mGame->MakeAIPlayer(car);
    if (outcome.lostHost)
    {
        Disconnect();
        mGame->ReleaseNetworkPlayers();
    }
}
}
