/*
 * Game messages are queued, packed into one template packet per flush, and received messages are
 * kept until the game asks for them by object and type. Update is the main-thread heartbeat: it
 * ends broken sessions, handles chat and the client's join steps, then advances the clock and runs
 * the timed flush, announcement and pruning. Two receive threads share one pump loop and hand
 * datagrams to their handlers. The outgoing queue has no lock and belongs to the main thread,
 * whereas peers, incoming messages, servers and the template header each have a mutex.
 */
#include "net/NetworkEngine.h"

#include "core/IDManager.h"
#include "net/PeerText.h"

#include <iostream>

namespace NETWORK
{
namespace
{
constexpr double AnnouncePeriod = 2.0;
// Hosts announce every 2 seconds, so an entry survives one lost broadcast (a gap of 4 seconds) but
// not two. As pruning itself runs at this interval, a vanished server can stay listed for nearly 9
// seconds.
constexpr double PrunePeriod = 4.5;
constexpr int ReceiveWaitMs = 250;

// Puts the type in the upper 32 bits and the object id in the lower: type 3 with id 7 gives
// 0x300000007. Only for types that carry an object id, since the element index must be valid.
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

// Id 0 matches nothing. The session id selects by a fixed set of types, because those messages are
// not looked up by an id element, and the world id takes every world object whatever id it
// carries.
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
    // The threads use this object's members, so both must be joined here, before any member is
    // destroyed.
    mInitialized = false;
    Disconnect();
    StopDiscovery();
}

void CNetworkEngine::SetGame(INetworkGame* game)
{
    // Null brings back the default game, so mGame can be called without a check.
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
        // The overwritten message keeps its place in the queue. Keeping iterators in the map works
        // because a list leaves them valid while other elements come and go.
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

// The caller must hold mIncomingMutex, and for as long as it uses the iterator. The search starts
// at the oldest message, so messages of one kind are taken in order of arrival.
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

// Fills the packet in queue order and leaves what does not fit for the next flush. A sequence
// number is used up even when the queue was empty.
std::uint16_t CNetworkEngine::FillTemplate()
{
    mTemplate.Clear();
    while (!mOutgoing.empty())
    {
        const CNetMessage& next = mOutgoing.front();
        if (mTemplate.Size() + next.ByteSize() >= MaxPacketSize)
        {
            // With something already packed, the message waits for an empty packet. If the packet
            // is empty, it can never fit and is dropped, or it would block the queue for good.
            if (mTemplate.UnreliableCount() + mTemplate.ReliableCount() > 0)
                break;
            DebugLine("Error: network message too large to send");
        }
        else
            mTemplate.AddMessage(next);
        // The map entry must go before the pop: next refers to the front element, and a leftover
        // iterator would point to a destroyed message.
        if (IsMergedState(next.GetType()))
            mOutgoingStates.erase(StateKey(next));
        mOutgoing.pop_front();
    }
    const std::uint16_t sequence = mNextSequence;
    mTemplate.Header().SetSequence(sequence);
    mTemplate.Header().SetReliable(mTemplate.ReliableCount() > 0);
    mNextSequence = NextSequence(mNextSequence);
    return sequence;
}

// ------------------------------------------------------------- per frame

void CNetworkEngine::Update(double frameTime)
{
    if (!mDiscoveryStarted && mParams.discovery)
        StartDiscovery();

    // A receive thread cannot join itself, so after a socket error it only sets this flag and the
    // session is ended here.
    if (mReceive && mReceive->ended)
        Disconnect();
    if (mConnected && mState == SESSION_IDLE)
        Disconnect();

    CNetMessage message;
    // Chat must be taken before ClientSessionSteps, which pops every remaining session message and
    // would discard it.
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
            // Counting the current frame keeps the pace: with 0.01 second frames the flush comes
            // every second frame, where a reset to zero would make it every third.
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

// ------------------------------------------------------------------ send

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

CNetPacket CNetworkEngine::ControlPacket(int type)
{
    CNetPacket packet;
    {
        // Host and Join change the header under this same lock, so the copy never mixes two
        // sessions.
        std::lock_guard<std::mutex> lock(mTemplateMutex);
        packet.Header() = mTemplate.Header();
    }
    packet.Header().SetType(type);
    packet.Header().SetReliable(false);
    return packet;
}

// ------------------------------------------------------- receive threads

void CNetworkEngine::StopContext(std::unique_ptr<SReceiveContext>& context)
{
    if (!context)
        return;
    // The flag is set before the wake, so the loop finds it as soon as Receive returns. This waits
    // for the thread, so it must not be called from that thread, nor with a lock held that its
    // handler needs.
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
        // The wait is bounded, so a stop is noticed within about a quarter of a second even
        // without a wake. A result that is neither an error nor a datagram just goes round again.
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
                      // The stop may have come while Receive was waiting, and a datagram arriving
                      // then no longer belongs to a running session.
                      if (!context->stop)
                          HandleDatagram(data, size, from);
                  });
}

void CNetworkEngine::DiscoveryLoop(SReceiveContext* context)
{
    PumpDatagrams(context, "UDPCNetworkEngine: receive error ",
                  [this](const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from) {
                      HandleAnnouncement(data, size, from);
                  });
}
}
