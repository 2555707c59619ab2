/*
 * A session is started by Host or Join, both of which first tear down the old one through
 * Disconnect and then open the socket with its receive thread. Join blocks the caller until the
 * accept handler signals through the join mutex and condition variable. After that the host queues
 * a snapshot for the new client and sends it in reliable packets, while the client walks through
 * its states one message at a time until the level is loaded and the snapshot applied. Time-outs
 * compare the engine clock with the last sign of life and with the oldest unacknowledged packet.
 */
#include "net/NetworkEngine.h"

#include "core/IDManager.h"
#include "net/PeerText.h"

#include <chrono>
#include <random>

namespace NETWORK
{
namespace
{
constexpr int JoinWaitMs = 2000;

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}

// -------------------------------------------------------------- sessions

bool CNetworkEngine::OpenSocket()
{
    // The old socket must be closed first, since it may hold the port that is about to be bound.
    StopReceive();
    std::string error;
    auto socket = mTransport->Bind(mParams.bindAddress, mLocalPort, false, error);
    if (!socket)
    {
        DebugLine("Error opening the game socket on port " + std::to_string(mLocalPort) + ": " + error);
        mInitialized = false;
        return false;
    }
    mReceive = std::make_unique<SReceiveContext>();
    mReceive->socket = std::move(socket);
    mConnected = true;
    // The thread works on a plain pointer, which stays valid because StopContext joins the thread
    // before it frees the context.
    SReceiveContext* context = mReceive.get();
    mReceive->thread = std::thread([this, context] { ReceiveLoop(context); });
    return true;
}

void CNetworkEngine::StopReceive()
{
    StopContext(mReceive);
}

void CNetworkEngine::TakeLimitsFromLevel()
{
    int players = 0;
    int teams = 0;
    if (!mGame->HostedLevelLimits(players, teams))
        return;
    // Zero players means no usable limit and keeps the old one, while zero teams is a real value
    // and is taken.
    if (players > 0)
        mMaxPlayers = players;
    if (teams >= 0)
        mMaxTeams = teams;
}

bool CNetworkEngine::Host(std::uint16_t remotePort, std::uint16_t localPort)
{
    Disconnect();
    mServer = true;
    mState = SESSION_ACTIVE;
    {
        std::lock_guard<std::mutex> lock(mTemplateMutex);
        std::random_device random;
        // Keeps the id within 0 to 32767; a draw of 40000, for example, becomes 7232.
        const std::uint16_t session = static_cast<std::uint16_t>(random() % 32768);
        mTemplate.Header().SetSessionId(session);
        mTemplate.Header().SetFromHost(true);
        mSessionId = session;
    }
    mNextSequence = 1;
    mRemotePort = remotePort;
    mLocalPort = localPort;
    mFlushTime = mAnnounceTime = 0.0;
    if (!OpenSocket())
    {
        // Also takes back the server flag and the active state that were set above.
        Disconnect();
        return false;
    }
    mConnected = true;
    return true;
}

bool CNetworkEngine::Join(const std::string& address, std::uint16_t remotePort, std::uint16_t localPort)
{
    // Comes before the address is parsed, so even a join with an unreadable address ends the
    // current session.
    Disconnect();
    std::uint32_t ip = 0;
    if (!PLATFORM::ParseAddress(address, ip))
        return false;
    mRemotePort = remotePort;
    mLocalPort = localPort;
    mServer = false;

    // This record stays local until the host accepts. Were it in the peer list earlier,
    // HandleJoinAccept would take the host for a known peer and never signal.
    SClientConnection host;
    host.address = {ip, remotePort};
    mState = SESSION_JOINING;
    mNextSequence = 1;
    mFlushTime = 0.0;

    {
        std::lock_guard<std::mutex> lock(mTemplateMutex);
        mTemplate.Header().SetFromHost(false);
    }
    // Built after the header has been marked as coming from a client, because ControlPacket copies
    // the header as it stands.
    CNetPacket request = ControlPacket(PACKET_JOIN_REQUEST);

    {
        std::lock_guard<std::mutex> lock(mJoinMutex);
        mJoining = true;
        mJoinAccepted = false;
        mJoinAddress = ip;
    }
    // Bind first, so the accept cannot arrive before anyone listens.
    bool accepted = false;
    std::uint16_t session = 0;
    std::string error;
    if (OpenSocket() && SendPacket(request, host.address, error))
    {
        std::unique_lock<std::mutex> lock(mJoinMutex);
        // Blocks the calling thread for up to 2 seconds. The predicate covers an accept that came
        // before the wait began as well as a wake-up without one.
        accepted = mJoinSignal.wait_for(lock, std::chrono::milliseconds(JoinWaitMs), [&] { return mJoinAccepted; });
        session = mJoinSession;
    }
    else if (!error.empty())
        DebugLine("Error sending data in CNetworkEngine::Join. " + error);
    {
        std::lock_guard<std::mutex> lock(mJoinMutex);
        // From here on a late accept is ignored by HandleJoinAccept.
        mJoining = false;
    }
    if (!accepted)
    {
        Disconnect();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mTemplateMutex);
        // The host chose this id, and every later packet copies it from the template header.
        mTemplate.Header().SetSessionId(session);
        mSessionId = session;
    }
    host.lastHeard = mClock;
    mConnected = true;
    std::lock_guard<std::mutex> lock(mPeersMutex);
    mPeers.push_back(std::move(host));
    return true;
}

void CNetworkEngine::Disconnect()
{
    // The addresses are copied so that the goodbyes, which sleep between sends, go out without
    // holding the peers lock. With seven clients that is at least 21 milliseconds.
    std::vector<PLATFORM::SNetAddress> peers;
    {
        std::lock_guard<std::mutex> lock(mPeersMutex);
        for (const SClientConnection& p : mPeers)
            peers.push_back(p.address);
    }
    for (const PLATFORM::SNetAddress& to : peers)
        SendBye(to, 3);

    // The receive thread must be gone before the peers and incoming messages are cleared, or it
    // could add to them again. This joins the thread, so Disconnect must never run on it.
    StopReceive();
    mConnected = false;
    mServer = false;
    mState = SESSION_IDLE;
    {
        std::lock_guard<std::mutex> lock(mPeersMutex);
        mPeers.clear();
    }
    mClock = 0.0;
    mSnapshotBegun = false;
    mOutgoing.clear();
    mOutgoingStates.clear();
    {
        std::lock_guard<std::mutex> lock(mIncomingMutex);
        mIncoming.clear();
    }
    std::lock_guard<std::mutex> lock(mJoinMutex);
    mJoining = false;
}

void CNetworkEngine::StopThreads()
{
    Disconnect();
    StopDiscovery();
}

void CNetworkEngine::Shutdown()
{
    // Unlike StopThreads, this leaves the discovery listener running and marks the engine as no
    // longer initialized.
    mInitialized = false;
    Disconnect();
}

// ------------------------------------------------------------ join packets

// A host keeps one record per address (a repeated join request only
// refreshes it) and a client has the one host record.
SClientConnection* CNetworkEngine::FindPeer(std::uint32_t ip)
{
    for (SClientConnection& p : mPeers)
        if (p.address.ip == ip)
            return &p;
    return nullptr;
}

void CNetworkEngine::HandleJoinRequest(const PLATFORM::SNetAddress& from)
{
    SClientConnection client;
    {
        std::lock_guard<std::mutex> lock(mPeersMutex);
        if (SClientConnection* known = FindPeer(from.ip))
        {
            known->lastHeard = mClock;
            return;
        }
        // The host takes one of the places: with a limit of 8, the seventh client is admitted and
        // the eighth gets no answer.
        if (static_cast<int>(mPeers.size()) + 1 >= mMaxPlayers)
            return;
        // Replies go to the configured remote port, not to the port the request was sent from.
        client.address = {from.ip, mRemotePort};
        client.state = PEER_ACCEPTED;
        client.lastHeard = mClock;
        mPeers.push_back(client);
    }
    // The accept is sent five times in case some are lost, with about 40 milliseconds of sleep in
    // all, so it must stay outside the peers lock.
    CNetPacket accept = ControlPacket(PACKET_JOIN_ACCEPT);
    for (int i = 0; i < 5; ++i)
    {
        std::string error;
        if (!SendPacket(accept, client.address, error))
            DebugLine("Error sending data in CNetworkEngine::Flush. " + error);
        if (i < 4)
            SleepMs(10);
    }
}

void CNetworkEngine::HandleJoinAccept(const CNetPacket& packet, const PLATFORM::SNetAddress& from)
{
    {
        std::lock_guard<std::mutex> lock(mPeersMutex);
        // The host repeats its accept, so copies that arrive once the session is running only
        // count as a sign of life.
        if (SClientConnection* known = FindPeer(from.ip))
        {
            known->lastHeard = mClock;
            return;
        }
    }
    std::lock_guard<std::mutex> lock(mJoinMutex);
    // Only the first accept from the address being joined counts; otherwise a second could change
    // the session id while Join reads its result.
    if (!mJoining || mJoinAccepted || from.ip != mJoinAddress)
        return;
    mJoinAccepted = true;
    mJoinSession = packet.Header().SessionId();
    mJoinSignal.notify_all();
}

// ---------------------------------------------------------- join snapshot

void CNetworkEngine::ClientSessionSteps()
{
    CNetMessage message;
    // Handled ahead of the other session messages so that a level name already waiting in the
    // queue finds the state it requires.
    while (PopMessage(ID::SESSION_ID, message, MSG_SNAPSHOT_BEGIN))
        if (mState == SESSION_JOINING)
        {
            mState = SESSION_SNAPSHOT_BEGUN;
            mSnapshotBegun = true;
            mSnapshotBegunAt = mClock;
        }

    // Empties the queue of session messages. One that does not suit the current state is dropped,
    // not kept, so the level name has to come before the snapshot's end.
    while (PopMessage(ID::SESSION_ID, message, AnyMessageType))
    {
        const int type = message.GetType();
        if (type == MSG_LEVEL_NAME && mState == SESSION_SNAPSHOT_BEGUN)
        {
            unsigned length = 0;
            const unsigned char* bytes = message.GetData(1, &length);
            size_t end = 0;
            // The name stops at the first zero byte or at the end of the data, so it need not be
            // terminated. A level sent as "Track" is loaded as "TrackNet".
            while (end < length && bytes[end] != 0)
                ++end;
            const std::string name = Printable(bytes, end);
            mState = SESSION_LEVEL_RECEIVED;
            if (!mGame->SwitchLevel(name + "Net"))
            {
                DebugLine("Failed to switch levels! Disconnecting!");
                Disconnect();
                // Disconnect has set the state to idle and emptied the queues, so nothing below
                // applies any more.
                return;
            }
        }
        else if (type == MSG_SNAPSHOT_END && mState == SESSION_LEVEL_RECEIVED)
            mState = SESSION_SNAPSHOT_COMPLETE;
    }

    // Loading and the snapshot may finish in either order; the step waits for both and then uses
    // up the loading flag.
    if (mState == SESSION_SNAPSHOT_COMPLETE && mFinishedLoading)
    {
        mFinishedLoading = false;
        if (!mGame->ProcessWorldUpdate())
        {
            DebugLine("Failed to process world update! Disconnecting!");
            Disconnect();
            mGame->ReturnToMenu();
            return;
        }
        mState = SESSION_ACTIVE;
        SendMessage(CNetMessage(MSG_SNAPSHOT_APPLIED));
    }
}

bool CNetworkEngine::BuildSnapshot(SClientConnection& peer)
{
    std::uint32_t car = 0;
    // Asked before anything is changed, so a refused client's record is left as it was.
    if (!mGame->AssignCarToPeer(car))
        return false;
    peer.playerId = car;
    peer.snapshot.clear();
    peer.snapshot.push_back(CNetMessage(MSG_SNAPSHOT_BEGIN));
    // While this is set, SendMessage puts snapshot messages into this peer's own queue. It must be
    // cleared straight after, or later ones would land in a record that may be gone.
    mSnapshotTarget = &peer;
    mGame->SendWorldUpdates();
    mSnapshotTarget = nullptr;
    if (car != 0)
    {
        CNetMessage assign(MSG_PLAYER_ASSIGNMENT);
        assign.SetS32(0, static_cast<std::int32_t>(car));
        assign.SetS32(1, 0);
        // Added directly because SendMessage would put it in the outgoing queue shared by all
        // peers. It has to precede the end message, which tells the client that the snapshot is
        // complete.
        peer.snapshot.push_back(assign);
    }
    peer.snapshot.push_back(CNetMessage(MSG_SNAPSHOT_END));
    peer.state = PEER_SENDING_SNAPSHOT;
    return true;
}

bool CNetworkEngine::SendSnapshotPacket(SClientConnection& peer, std::uint16_t regularSequence)
{
    // The flush's regular reliable packet is stored first, as the snapshot packet takes a later
    // number and must follow it.
    if (mTemplate.Header().HasReliable())
    {
        StorePacket(peer, regularSequence);
    }
    CNetPacket snapshot;
    snapshot.Header() = mTemplate.Header();
    const std::uint16_t sequence = mNextSequence;
    mNextSequence = NextSequence(mNextSequence);
    snapshot.Header().SetSequence(sequence);
    snapshot.Header().SetType(PACKET_SNAPSHOT);
    snapshot.Header().SetReliable(true);
    // Sequence numbers come from one counter for all peers, so a peer sees gaps in normal running.
    // Naming the previous reliable packet sent to this peer lets it tell a gap from a loss.
    snapshot.Header().SetPreviousReliable(peer.lastReliableSent);
    // A message too large for an empty packet would never leave the queue, and the snapshot would
    // never end. False reports that to the caller.
    if (!peer.snapshot.empty() && HeaderSize + peer.snapshot.front().ByteSize() >= MaxPacketSize)
    {
        DebugLine("Error: unable to send world update message in network::flush, message too large");
        return false;
    }
    while (!peer.snapshot.empty() && snapshot.Size() + peer.snapshot.front().ByteSize() < MaxPacketSize)
    {
        snapshot.AddMessage(peer.snapshot.front());
        peer.snapshot.pop_front();
    }
    // Only stored here, with firstSentAt still negative, so the packet does not age until it has
    // been sent.
    peer.unacknowledged.push_back({snapshot});
    peer.lastReliableSent = sequence;
    // Once the last message is packed the client is given the loading time-out, 15 seconds in
    // place of 3.
    if (peer.snapshot.empty())
        peer.state = PEER_CONFIRMING;
    return true;
}

// -------------------------------------------------------------- time-outs

double CNetworkEngine::TimeOutLimit(const SClientConnection& peer) const
{
    // A client loading the host's level and applying its snapshot hears
    // nothing from an idle host, as the host hears nothing from it; both
    // sides allow the loading time-out for that stretch.
    if (!mServer)
        return IsJoiningState(mState) ? LoadingTimeOut : TimeOut;
    return peer.state == PEER_CONFIRMING ? LoadingTimeOut : TimeOut;
}

bool CNetworkEngine::TimedOut(const SClientConnection& peer) const
{
    const double limit = TimeOutLimit(peer);
    // Silence is checked first. The cap on stored packets that follows works out at 2100, twice 21
    // seconds of flushes at 0.02 seconds each.
    if (mClock - peer.lastHeard > limit)
        return true;
    // A peer that keeps talking but never acknowledges is as good as gone.
    if (peer.unacknowledged.size() >= MaxUnacknowledged)
        return true;
    // The oldest stored packet is the first one sent again every flush.
    if (peer.unacknowledged.empty())
        return false;
    // Negative means the packet is still waiting to be sent, so it cannot be overdue. With a limit
    // of 3 seconds, one first sent at 10.0 ends the peer once the clock passes 13.0.
    const double sentAt = peer.unacknowledged.front().firstSentAt;
    return sentAt >= 0.0 && mClock - sentAt > limit;
}

void CNetworkEngine::SendBye(const PLATFORM::SNetAddress& to, int times)
{
    // Goodbyes are outside the reliable sequence and are never acknowledged, so repeating them is
    // the only guard against loss. A failed send is logged and the remaining ones still go out.
    CNetPacket bye = ControlPacket(PACKET_DISCONNECT);
    for (int i = 0; i < times; ++i)
    {
        std::string error;
        if (!SendPacket(bye, to, error))
            DebugLine("Error sending data in CNetworkEngine::Disconnect. " + error);
        SleepMs(1);
    }
}
}
