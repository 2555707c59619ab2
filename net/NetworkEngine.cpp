#include "net/NetworkEngine.h"

#include "core/IDManager.h"
#include "platform/base/Clock.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>

namespace NETWORK
{
namespace
{
constexpr double AnnouncePeriod = 2.0;
constexpr double PrunePeriod = 4.5;
constexpr int JoinWaitMs = 2000;
constexpr int ReceiveWaitMs = 250;

// Text that came from a peer loses its control characters before anyone
// prints or lists it.
std::string Printable(const unsigned char* bytes, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] >= 32 && bytes[i] != 127)
            out.push_back(static_cast<char>(bytes[i]));
    return out;
}

std::string Printable(const std::string& text)
{
    return Printable(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::uint64_t StateKey(const CNetMessage& m)
{
    return (std::uint64_t(m.GetType()) << 32) | m.GetU32(ObjectIdIndex(m.GetType()));
}

bool IsSnapshotType(int type)
{
    return type == MSG_WORLD_OBJECT || type == MSG_NET_UPDATE || type == MSG_LEVEL_NAME ||
           type == MSG_PAINT_CHUNK_COUNT || type == MSG_PAINT_CHUNK || type == MSG_SNAPSHOT_BEGIN ||
           type == MSG_SNAPSHOT_END;
}

bool Matches(const CNetMessage& m, int objectId, int type)
{
    if (objectId == 0)
        return false;
    const int t = m.GetType();
    if (type != AnyMessageType && type != t)
        return false;
    if (objectId == int(ID::SESSION_ID))
        return t == MSG_LEVEL_NAME || t == MSG_CHAT || t == MSG_SNAPSHOT_BEGIN || t == MSG_SNAPSHOT_END;
    const int idIndex = ObjectIdIndex(t);
    if (objectId == int(ID::WORLD_ID) && t == MSG_WORLD_OBJECT)
        return true;
    return idIndex >= 0 && m.GetS32(idIndex) == objectId;
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}

CNetworkEngine::CNetworkEngine(std::uint16_t remotePort, std::uint16_t localPort, const SNetworkParams& params)
    : mRemotePort(remotePort), mLocalPort(localPort), mParams(params), mDebug(&std::cerr)
{
    mTransport = params.transport;
    if (!mTransport)
    {
        mOwnTransport = PLATFORM::CreateSocketTransport(params.bindAddress);
        mTransport = mOwnTransport.get();
    }
}

CNetworkEngine::~CNetworkEngine()
{
    mInitialized = false;
    Disconnect();
    StopDiscovery();
}

void CNetworkEngine::SetGame(INetworkGame* game)
{
    mGame = game ? game : &mDefaultGame;
}

void CNetworkEngine::DebugLine(const std::string& text)
{
    *mDebug << text << std::endl;
}

int CNetworkEngine::ClientCount() const
{
    std::lock_guard<std::mutex> lock(mPeersMutex);
    return static_cast<int>(mPeers.size());
}

int CNetworkEngine::ServerCount() const
{
    std::lock_guard<std::mutex> lock(mServersMutex);
    return static_cast<int>(mServers.size());
}

std::vector<SPeerView> CNetworkEngine::Peers() const
{
    std::lock_guard<std::mutex> lock(mPeersMutex);
    std::vector<SPeerView> out;
    for (const SClientConnection& p : mPeers)
        out.push_back({PLATFORM::AddressToText(p.address.ip), p.state, p.playerId, p.unacknowledged.size(),
                       p.parked.size()});
    return out;
}

// ---------------------------------------------------------------- messages

void CNetworkEngine::SendMessage(const CNetMessage& message)
{
    const int type = message.GetType();
    if (IsSnapshotType(type))
    {
        // Only the flush that builds a join snapshot makes these, and they
        // belong to the one client it is built for (the flush holds the
        // peers lock on this same thread).
        if (mSnapshotTarget)
            mSnapshotTarget->snapshot.push_back(message);
        return;
    }
    if (IsMergedState(type))
    {
        // A newer state of the same object replaces the queued one, so the
        // queue stays bounded however often the game sends between flushes.
        const std::uint64_t key = StateKey(message);
        auto found = mOutgoingStates.find(key);
        if (found != mOutgoingStates.end())
        {
            *found->second = message;
            return;
        }
        mOutgoing.push_back(message);
        mOutgoingStates[key] = std::prev(mOutgoing.end());
        return;
    }
    mOutgoing.push_back(message);
}

std::list<CNetMessage>::const_iterator CNetworkEngine::FindMatch(int objectId, int type) const
{
    for (auto it = mIncoming.begin(); it != mIncoming.end(); ++it)
        if (Matches(*it, objectId, type))
            return it;
    return mIncoming.end();
}

bool CNetworkEngine::HasMessage(int objectId, int type) const
{
    std::lock_guard<std::mutex> lock(mIncomingMutex);
    return FindMatch(objectId, type) != mIncoming.end();
}

bool CNetworkEngine::PopMessage(int objectId, CNetMessage& out, int type)
{
    std::lock_guard<std::mutex> lock(mIncomingMutex);
    auto it = FindMatch(objectId, type);
    if (it == mIncoming.end())
        return false;
    out = *it;
    mIncoming.erase(it);
    return true;
}

void CNetworkEngine::AppendIncoming(const CNetMessage& message)
{
    // Messages that nobody takes must not pile up without end.
    if (mIncoming.size() >= MaxIncoming)
        mIncoming.pop_front();
    mIncoming.push_back(message);
}

// ------------------------------------------------------------- per frame

void CNetworkEngine::Update(double frameTime)
{
    if (!mDiscoveryStarted && mParams.discovery)
        StartDiscovery();

    if (mReceive && mReceive->ended)
        Disconnect();
    if (mConnected && mState == SESSION_IDLE)
        Disconnect();

    CNetMessage message;
    while (PopMessage(ID::SESSION_ID, message, MSG_CHAT))
        DebugLine(Printable(message.Element(0)));

    if (!mServer)
        ClientSessionSteps();

    mClock = mClock + frameTime;
    if (mConnected)
    {
        if (mFlushTime >= FlushPeriod)
        {
            Flush();
            mFlushTime = frameTime;
        }
        else
            mFlushTime += frameTime;
    }
    if (mConnected && mServer)
    {
        mAnnounceTime += frameTime;
        if (mAnnounceTime >= AnnouncePeriod)
        {
            mAnnounceTime = 0.0;
            AnnounceServer();
        }
    }
    mPruneTime += frameTime;
    if (mPruneTime >= PrunePeriod)
    {
        mPruneTime = 0.0;
        PruneServers(PrunePeriod);
    }
}

void CNetworkEngine::ClientSessionSteps()
{
    CNetMessage message;
    while (PopMessage(ID::SESSION_ID, message, MSG_SNAPSHOT_BEGIN))
        if (mState == SESSION_JOINING)
        {
            mState = SESSION_SNAPSHOT_BEGUN;
            mSnapshotBegun = true;
            mSnapshotBegunAt = mClock;
        }

    while (PopMessage(ID::SESSION_ID, message, AnyMessageType))
    {
        const int type = message.GetType();
        if (type == MSG_LEVEL_NAME && mState == SESSION_SNAPSHOT_BEGUN)
        {
            unsigned length = 0;
            const unsigned char* bytes = message.GetData(1, &length);
            size_t end = 0;
            while (end < length && bytes[end] != 0)
                ++end;
            const std::string name = Printable(bytes, end);
            mState = SESSION_LEVEL_RECEIVED;
            if (!mGame->SwitchLevel(name + "Net"))
            {
                DebugLine("Failed to switch levels! Disconnecting!");
                Disconnect();
                return;
            }
        }
        else if (type == MSG_SNAPSHOT_END && mState == SESSION_LEVEL_RECEIVED)
            mState = SESSION_SNAPSHOT_COMPLETE;
    }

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

// ----------------------------------------------------------------- flush

bool CNetworkEngine::SendPacket(CNetPacket& packet, const PLATFORM::SNetAddress& to, std::string& error)
{
    unsigned char buffer[MaxPacketSize];
    const size_t size = packet.Serialize(buffer, sizeof buffer);
    if (size == 0)
    {
        error = "packet too large";
        return false;
    }
    return mTransport->Send(buffer, size, to, false, error);
}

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
    if (mClock - peer.lastHeard > limit)
        return true;
    // A peer that keeps talking but never acknowledges is as good as gone.
    if (peer.unacknowledged.size() >= MaxUnacknowledged)
        return true;
    // The oldest stored packet is the first one sent again every flush.
    if (peer.unacknowledged.empty())
        return false;
    const double sentAt = peer.unacknowledged.front().firstSentAt;
    return sentAt >= 0.0 && mClock - sentAt > limit;
}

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

CNetPacket CNetworkEngine::ControlPacket(int type)
{
    CNetPacket packet;
    {
        std::lock_guard<std::mutex> lock(mTemplateMutex);
        packet.Header() = mTemplate.Header();
    }
    packet.Header().SetType(type);
    packet.Header().SetReliable(false);
    return packet;
}

void CNetworkEngine::SendBye(const PLATFORM::SNetAddress& to, int times)
{
    CNetPacket bye = ControlPacket(PACKET_DISCONNECT);
    for (int i = 0; i < times; ++i)
    {
        std::string error;
        if (!SendPacket(bye, to, error))
            DebugLine("Error sending data in CNetworkEngine::Disconnect. " + error);
        SleepMs(1);
    }
}

bool CNetworkEngine::BuildSnapshot(SClientConnection& peer)
{
    std::uint32_t car = 0;
    if (!mGame->AssignCarToPeer(car))
        return false;
    peer.playerId = car;
    peer.snapshot.clear();
    peer.snapshot.push_back(CNetMessage(MSG_SNAPSHOT_BEGIN));
    mSnapshotTarget = &peer;
    mGame->SendWorldUpdates();
    mSnapshotTarget = nullptr;
    if (car != 0)
    {
        CNetMessage assign(MSG_PLAYER_ASSIGNMENT);
        assign.SetS32(0, static_cast<std::int32_t>(car));
        assign.SetS32(1, 0);
        peer.snapshot.push_back(assign);
    }
    peer.snapshot.push_back(CNetMessage(MSG_SNAPSHOT_END));
    peer.state = PEER_SENDING_SNAPSHOT;
    return true;
}

bool CNetworkEngine::SendSnapshotPacket(SClientConnection& peer, std::uint16_t regularSequence)
{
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
    snapshot.Header().SetPreviousReliable(peer.lastReliableSent);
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
    peer.unacknowledged.push_back({snapshot});
    peer.lastReliableSent = sequence;
    if (peer.snapshot.empty())
        peer.state = PEER_CONFIRMING;
    return true;
}

void CNetworkEngine::Flush()
{
    std::vector<std::uint32_t> carsToAI;
    std::vector<PLATFORM::SNetAddress> refused;
    bool lostHost = false;
    bool sendFailed = false;
    {
        std::lock_guard<std::mutex> templateLock(mTemplateMutex);
        mTemplate.Clear();
        while (!mOutgoing.empty())
        {
            const CNetMessage& next = mOutgoing.front();
            if (mTemplate.Size() + next.ByteSize() >= MaxPacketSize)
            {
                if (mTemplate.UnreliableCount() + mTemplate.ReliableCount() > 0)
                    break;
                DebugLine("Error: network message too large to send");
            }
            else
                mTemplate.AddMessage(next);
            if (IsMergedState(next.GetType()))
                mOutgoingStates.erase(StateKey(next));
            mOutgoing.pop_front();
        }
        const std::uint16_t sequence = mNextSequence;
        mTemplate.Header().SetSequence(sequence);
        mTemplate.Header().SetReliable(mTemplate.ReliableCount() > 0);
        mNextSequence = NextSequence(mNextSequence);
        const bool reliable = mTemplate.ReliableCount() > 0;

        std::unique_lock<std::mutex> peersLock(mPeersMutex);
        for (auto it = mPeers.begin(); it != mPeers.end();)
        {
            SClientConnection& peer = *it;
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
                    lostHost = true;
                    break;
                }
                if (peer.playerId != 0)
                    carsToAI.push_back(peer.playerId);
                it = mPeers.erase(it);
                continue;
            }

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
                        sendFailed = true;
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
            if (sendFailed)
            {
                // One peer that cannot be reached must not starve the others.
                sendFailed = false;
                ++it;
                continue;
            }
            if (!keep)
            {
                refused.push_back(peer.address);
                if (peer.playerId != 0)
                    carsToAI.push_back(peer.playerId);
                it = mPeers.erase(it);
                continue;
            }

            std::string error;
            // Stored packets stay for the next flush when a send fails.
            if (!Resend(peer, error))
                DebugLine("Error sending data in CNetworkEngine::Flush. " + error);
            ++it;
        }
        mTemplate.Clear();
    }

    for (const PLATFORM::SNetAddress& address : refused)
        SendBye(address, 3);
    for (std::uint32_t car : carsToAI)
        mGame->MakeAIPlayer(car);
    if (lostHost)
    {
        Disconnect();
        mGame->ReleaseNetworkPlayers();
    }
}

// -------------------------------------------------------------- sessions

bool CNetworkEngine::OpenSocket()
{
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
        Disconnect();
        return false;
    }
    mConnected = true;
    return true;
}

bool CNetworkEngine::Join(const std::string& address, std::uint16_t remotePort, std::uint16_t localPort)
{
    Disconnect();
    std::uint32_t ip = 0;
    if (!PLATFORM::ParseAddress(address, ip))
        return false;
    mRemotePort = remotePort;
    mLocalPort = localPort;
    mServer = false;

    SClientConnection host;
    host.address = {ip, remotePort};
    mState = SESSION_JOINING;
    mNextSequence = 1;
    mFlushTime = 0.0;

    {
        std::lock_guard<std::mutex> lock(mTemplateMutex);
        mTemplate.Header().SetFromHost(false);
    }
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
        accepted = mJoinSignal.wait_for(lock, std::chrono::milliseconds(JoinWaitMs), [&] { return mJoinAccepted; });
        session = mJoinSession;
    }
    else if (!error.empty())
        DebugLine("Error sending data in CNetworkEngine::Join. " + error);
    {
        std::lock_guard<std::mutex> lock(mJoinMutex);
        mJoining = false;
    }
    if (!accepted)
    {
        Disconnect();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mTemplateMutex);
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
    std::vector<PLATFORM::SNetAddress> peers;
    {
        std::lock_guard<std::mutex> lock(mPeersMutex);
        for (const SClientConnection& p : mPeers)
            peers.push_back(p.address);
    }
    for (const PLATFORM::SNetAddress& to : peers)
        SendBye(to, 3);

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
    mInitialized = false;
    Disconnect();
}

// --------------------------------------------------------------- receive

void CNetworkEngine::StopContext(std::unique_ptr<SReceiveContext>& context)
{
    if (!context)
        return;
    context->stop = true;
    context->socket->Wake();
    if (context->thread.joinable())
        context->thread.join();
    // The socket closes only now, after its thread is gone.
    context.reset();
}

template <class THandler>
void CNetworkEngine::PumpDatagrams(SReceiveContext* context, const char* errorText, THandler&& handle)
{
    unsigned char buffer[MaxDatagramSize];
    while (!context->stop)
    {
        size_t size = 0;
        PLATFORM::SNetAddress from;
        const PLATFORM::TReceiveResult r = context->socket->Receive(buffer, sizeof buffer, size, from, ReceiveWaitMs);
        if (r == PLATFORM::TReceiveResult::Error)
        {
            DebugLine(std::string(errorText) + context->socket->Error());
            break;
        }
        if (r == PLATFORM::TReceiveResult::Datagram)
            handle(buffer, size, from);
    }
    context->ended = true;
}

void CNetworkEngine::ReceiveLoop(SReceiveContext* context)
{
    PumpDatagrams(context, "Error receiving data in CNetworkEngine: ",
                  [this, context](const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from) {
                      if (!context->stop)
                          HandleDatagram(data, size, from);
                  });
}

bool CNetworkEngine::Accepts(const SClientConnection& peer, const CNetMessage& message) const
{
    const int type = message.GetType();
    if (!mServer)
        return type != MSG_SNAPSHOT_APPLIED;
    // A client may only steer its own car, talk, and confirm its snapshot.
    if (type == MSG_CONTROLS)
        return peer.playerId != 0 && message.GetU32(0) == peer.playerId;
    return type == MSG_CHAT || type == MSG_SNAPSHOT_APPLIED;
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

void CNetworkEngine::HandleDatagram(const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from)
{
    CNetPacket packet;
    if (!CNetPacket::Parse(data, size, packet))
        return;
    const SPacketHeader& header = packet.Header();
    const int type = header.Type();
    if (type == PACKET_JOIN_REQUEST)
    {
        if (mServer)
            HandleJoinRequest(from);
        return;
    }
    if (type == PACKET_JOIN_ACCEPT)
    {
        if (!mServer)
            HandleJoinAccept(packet, from);
        return;
    }
    if (header.SessionId() != mSessionId)
        return;

    std::lock_guard<std::mutex> peersLock(mPeersMutex);
    SClientConnection* peer = nullptr;
    for (SClientConnection& p : mPeers)
        if (p.address.ip == from.ip)
            peer = &p;
    if (!peer)
        return;
    if (type == PACKET_DISCONNECT)
    {
        peer->leaving = true;
        return;
    }
    if (type != PACKET_DATA && type != PACKET_SNAPSHOT)
        return;
    // Only a host sends snapshots.
    if (type == PACKET_SNAPSHOT && mServer)
        return;

    peer->lastHeard = mClock;
    const bool reliable = header.HasReliable();
    const std::uint16_t sequence = header.Sequence();
    const std::uint16_t previous = header.PreviousReliable();
    if (!reliable && !SequenceAfter(sequence, peer->lastSequence))
        return;

    Acknowledge(*peer, header.Acknowledgement());

    // The packet that follows the last one delivered names it as its
    // previous reliable: it is next however far its own number has moved on
    // meanwhile (every flush takes a number, reliable or not, so a long
    // reliable silence puts it more than half the sequence space ahead).
    if (reliable && !FollowsLastDelivered(*peer, previous, sequence))
    {
        // Already delivered: its acknowledgement goes out with every flush.
        if (!SequenceAfter(sequence, peer->lastDeliveredReliable))
            return;
        const bool inOrder = previous == 0 || previous == peer->lastDeliveredReliable;
        if (!inOrder)
        {
            if (!SequenceAfter(previous, peer->lastDeliveredReliable))
                return;
            bool parked = false;
            for (const CNetPacket& p : peer->parked)
                parked = parked || p.Sequence() == sequence;
            if (!parked && peer->parked.size() < MaxParked)
                peer->parked.push_back(packet);
            return;
        }
    }

    std::lock_guard<std::mutex> incomingLock(mIncomingMutex);
    if (SequenceAfter(sequence, peer->lastSequence))
    {
        peer->lastSequence = sequence;
        for (const CNetMessage& m : packet.UnreliableMessages())
            if (Accepts(*peer, m))
                AppendIncoming(m);
    }
    if (!reliable)
        return;
    peer->parked.remove_if([&](const CNetPacket& p) { return p.Sequence() == sequence; });
    DeliverReliable(*peer, packet);
    for (bool found = true; found;)
    {
        found = false;
        for (auto it = peer->parked.begin(); it != peer->parked.end(); ++it)
        {
            if (FollowsLastDelivered(*peer, it->Header().PreviousReliable(), it->Sequence()))
            {
                DeliverReliable(*peer, *it);
                peer->parked.erase(it);
                found = true;
                break;
            }
            if (!SequenceAfter(it->Sequence(), peer->lastDeliveredReliable))
            {
                peer->parked.erase(it);
                found = true;
                break;
            }
        }
    }
}

void CNetworkEngine::HandleJoinRequest(const PLATFORM::SNetAddress& from)
{
    SClientConnection client;
    {
        std::lock_guard<std::mutex> lock(mPeersMutex);
        for (SClientConnection& p : mPeers)
            if (p.address.ip == from.ip)
            {
                p.lastHeard = mClock;
                return;
            }
        if (static_cast<int>(mPeers.size()) + 1 >= mMaxPlayers)
            return;
        client.address = {from.ip, mRemotePort};
        client.state = PEER_ACCEPTED;
        client.lastHeard = mClock;
        mPeers.push_back(client);
    }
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
        for (SClientConnection& p : mPeers)
            if (p.address.ip == from.ip)
            {
                p.lastHeard = mClock;
                return;
            }
    }
    std::lock_guard<std::mutex> lock(mJoinMutex);
    if (!mJoining || mJoinAccepted || from.ip != mJoinAddress)
        return;
    mJoinAccepted = true;
    mJoinSession = packet.Header().SessionId();
    mJoinSignal.notify_all();
}

// ------------------------------------------------------------- discovery

void CNetworkEngine::AnnounceServer()
{
    CNetPacket packet = ControlPacket(PACKET_ANNOUNCEMENT);
    CNetMessage info(MSG_SERVER_INFO);
    info.SetString(0, mGame->CurrentLevelName());
    info.SetS8(1, static_cast<std::int8_t>(mMaxPlayers.load()));
    info.SetS8(2, static_cast<std::int8_t>(mMaxTeams.load()));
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

void CNetworkEngine::DiscoveryLoop(SReceiveContext* context)
{
    PumpDatagrams(context, "UDPCNetworkEngine: receive error ",
                  [this](const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from) {
                      HandleAnnouncement(data, size, from);
                  });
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
    if (!replaced && mServers.size() < MaxServers)
        mServers.push_back(entry);
}
}
