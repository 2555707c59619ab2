#pragma once
#include "net/NetPacket.h"
#include "net/ServerInfo.h"
#include "platform/Udp.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace NETWORK
{
constexpr std::uint16_t HostPort = 8004;
constexpr std::uint16_t ClientPort = 8002;
constexpr std::uint16_t DiscoveryPort = 8003;

// Where the engine's sockets live. The defaults are the game's own.
struct SNetworkParams
{
    std::uint16_t discoveryPort = DiscoveryPort;
    std::uint32_t broadcastAddress = PLATFORM::BroadcastAddress;
    std::uint32_t bindAddress = PLATFORM::AnyAddress;
    // Not owned; null means real sockets (sending from bindAddress).
    PLATFORM::IUdpTransport* transport = nullptr;
    bool discovery = true;
};

// What the session steps need of the game. Every call comes on the main
// thread. SendWorldUpdates and AssignCarToPeer run inside a flush that holds
// the engine's peer lock: they may call SendMessage and nothing else of the
// engine. The defaults suit a game without a race: nothing to snapshot and
// no cars to hand out.
class INetworkGame
{
public:
    virtual ~INetworkGame() = default;
    virtual std::string CurrentLevelName() { return std::string(); }
    // Client: switch to the host's level (the name already has "Net").
    virtual bool SwitchLevel(const std::string&) { return false; }
    // Host: send the world state and every world object's update.
    virtual void SendWorldUpdates() {}
    // Host: the car for a joining client. False when the race has no AI car
    // left to give (the client is refused); true with 0 when there is no
    // race to give a car in.
    virtual bool AssignCarToPeer(std::uint32_t& carId)
    {
        carId = 0;
        return true;
    }
    // Host: a client's car goes back to the AI.
    virtual void MakeAIPlayer(std::uint32_t) {}
    // Client: the host is gone; every network car goes to the AI.
    virtual void ReleaseNetworkPlayers() {}
    // Client: apply the received snapshot.
    virtual bool ProcessWorldUpdate() { return false; }
    // Client: a join that failed after the level switch leaves the
    // half-built network level for the menus.
    virtual void ReturnToMenu() {}
    // Host: the player limit and team count of the level being hosted;
    // false when no race level is loaded.
    virtual bool HostedLevelLimits(int&, int&) { return false; }
};

// The engine's session state (GetState). The values are the ones the
// session steps, the facade and the join page have always used.
enum TSessionState : int
{
    // Host: hosting. Client: joined and the snapshot applied.
    SESSION_ACTIVE = 0,
    // No session.
    SESSION_IDLE = 1,
    // Client: join request sent, waiting for the snapshot to begin.
    SESSION_JOINING = 2,
    // Client: the snapshot has begun.
    SESSION_SNAPSHOT_BEGUN = 3,
    // Client: the level name came; the level switch has started.
    SESSION_LEVEL_RECEIVED = 4,
    // Client: the snapshot is complete; waiting for the level to finish loading.
    SESSION_SNAPSHOT_COMPLETE = 5,
};

// Client: a join is under way (states 2-5); the level being played is
// still the one the client is leaving.
inline bool IsJoiningState(int state)
{
    return state >= SESSION_JOINING && state <= SESSION_SNAPSHOT_COMPLETE;
}

// A peer record's state. On a client the one record (the host) stays in
// session; on the host a joining client goes 2, 3, 5, then 0.
enum TPeerState : int
{
    PEER_IN_SESSION = 0,
    // Accepted; its snapshot is not built yet.
    PEER_ACCEPTED = 2,
    // Its snapshot is built and being sent.
    PEER_SENDING_SNAPSHOT = 3,
    // Its snapshot is sent; waiting for the client's confirmation.
    PEER_CONFIRMING = 5,
};

// One peer: on the host a client, on a client the host.
struct SClientConnection
{
    struct SStored
    {
        CNetPacket packet;
        // Engine clock when the peer was first sent the packet (and so could
        // first acknowledge it); negative while it waits behind the packets
        // before it. The time-outs age a packet from here.
        double firstSentAt = -1.0;
    };

    PLATFORM::SNetAddress address;
    std::uint16_t lastDeliveredReliable = 0;
    std::uint16_t lastSequence = 0;
    std::uint16_t lastReliableSent = 0;
    std::list<CNetPacket> parked;
    std::list<SStored> unacknowledged;
    std::deque<CNetMessage> snapshot;
    double lastHeard = 0.0;
    std::uint32_t playerId = 0;
    std::int32_t state = PEER_IN_SESSION;
    // A disconnect packet came from the peer; the main thread ends it.
    bool leaving = false;
};

// A view of one peer record, for the join page and tests.
struct SPeerView
{
    std::string address;
    int state = 0;
    std::uint32_t playerId = 0;
    size_t unacknowledged = 0;
    size_t parked = 0;
};

// The one object that talks to the network: the game socket and its
// receive thread, the peers, the outgoing and incoming message lists, the
// reliable delivery, the sessions and the discovery listener.
class CNetworkEngine
{
public:
    // Seconds between flushes, and the silence after which a peer is gone:
    // the loading limit while a client loads the host's level.
    static constexpr double FlushPeriod = 0.02;
    static constexpr double TimeOut = 3.0;
    static constexpr double LoadingTimeOut = 15.0;

    // Bounds on what a peer can make us keep. A flush stores at most two
    // packets for a peer (while its snapshot goes out), and the time-outs
    // end a peer that leaves a packet unacknowledged too long; the cap holds
    // what a loading stretch and the stretches either side of it may store,
    // so that only the time-outs end a slow client.
    static constexpr size_t MaxParked = 64;
    static constexpr size_t MaxUnacknowledged =
        static_cast<size_t>(2 * (LoadingTimeOut + 2 * TimeOut) / FlushPeriod);
    static constexpr size_t MaxIncoming = 4096;
    static constexpr size_t MaxServers = 64;

    CNetworkEngine(std::uint16_t remotePort, std::uint16_t localPort, const SNetworkParams& params = {});
    ~CNetworkEngine();
    CNetworkEngine(const CNetworkEngine&) = delete;
    CNetworkEngine& operator=(const CNetworkEngine&) = delete;

    void SetGame(INetworkGame* game);
    void SetDebugStream(std::ostream& out) { mDebug = &out; }

    bool IsServer() const { return mServer; }
    bool IsInitialized() const { return mInitialized; }
    bool IsConnected() const { return mConnected; }
    void SetConnected(bool on) { mConnected = on; }
    int GetState() const { return mState; }
    void SetState(int state) { mState = state; }
    void SetMaxPlayers(int n) { mMaxPlayers = n; }
    int GetMaxPlayers() const { return mMaxPlayers; }
    void SetMaxTeams(int n) { mMaxTeams = n; }
    int GetMaxTeams() const { return mMaxTeams; }
    // A host started without the host page announces the limits of the
    // level it hosts.
    void TakeLimitsFromLevel();
    bool IsFinishedLoading() const { return mFinishedLoading; }
    void FinishedLoading(bool done) { mFinishedLoading = done; }
    // The engine clock: seconds of game time since the session began.
    double Clock() const { return mClock; }
    // Client: seconds of the engine clock since the host's snapshot began
    // to arrive; 0 before it has.
    double SnapshotAge() const { return mSnapshotBegun ? mClock - mSnapshotBegunAt : 0.0; }

    int ClientCount() const;
    int ServerCount() const;
    std::vector<SPeerView> Peers() const;

    void SendMessage(const CNetMessage& message);
    bool HasMessage(int objectId, int type) const;
    bool PopMessage(int objectId, CNetMessage& out, int type);
    size_t OutgoingCount() const { return mOutgoing.size(); }

    void Update(double frameTime);
    void Flush();

    bool Host(std::uint16_t remotePort, std::uint16_t localPort);
    bool Join(const std::string& address, std::uint16_t remotePort, std::uint16_t localPort);
    void Disconnect();
    void Shutdown();
    // Ends the session and the discovery listener (a reload builds a new
    // engine that binds the discovery port again).
    void StopThreads();

    void AnnounceServer();
    void PruneServers(double maxAge);
    bool GetServerInfo(unsigned index, SServerInfo& out) const;

private:
    struct SReceiveContext
    {
        std::unique_ptr<PLATFORM::IUdpSocket> socket;
        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        std::thread thread;
    };

    bool OpenSocket();
    void StopReceive();
    static void StopContext(std::unique_ptr<SReceiveContext>& context);
    // Hands each datagram to handle until the context is stopped or its
    // socket fails; marks the context ended either way.
    template <class THandler>
    void PumpDatagrams(SReceiveContext* context, const char* errorText, THandler&& handle);
    void ReceiveLoop(SReceiveContext* context);
    void HandleDatagram(const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from);
    // Handles a join request or accept; false for every other packet type.
    bool HandleJoinPacket(const CNetPacket& packet, const PLATFORM::SNetAddress& from);
    void HandleJoinRequest(const PLATFORM::SNetAddress& from);
    void HandleJoinAccept(const CNetPacket& packet, const PLATFORM::SNetAddress& from);
    // The peer record of that address, or null. Called with the peer lock held.
    SClientConnection* FindPeer(std::uint32_t ip);
    // Whether a packet of the session is one to read: a goodbye marks the
    // peer leaving and is not.
    bool TakesSessionPacket(SClientConnection& peer, int type) const;
    void ReceiveFromPeer(SClientConnection& peer, const CNetPacket& packet);
    void DeliverUnreliable(SClientConnection& peer, const CNetPacket& packet);
    bool Accepts(const SClientConnection& peer, const CNetMessage& message) const;
    // Whether a reliable packet is the one that follows the last delivered.
    static bool FollowsLastDelivered(const SClientConnection& peer, std::uint16_t previous, std::uint16_t sequence);
    // Drops the stored packets an acknowledgement from the peer covers.
    static void Acknowledge(SClientConnection& peer, std::uint16_t ack);
    // Whether a reliable packet waits (parked) or is dropped instead of being
    // delivered now.
    bool DefersReliable(SClientConnection& peer, const CNetPacket& packet);
    void DeliverReliable(SClientConnection& peer, const CNetPacket& packet);
    // Delivers the parked packets that now follow in order, and drops the
    // ones already delivered.
    void DeliverParked(SClientConnection& peer);
    void AppendIncoming(const CNetMessage& message);

    void StartDiscovery();
    void StopDiscovery();
    void DiscoveryLoop(SReceiveContext* context);
    void HandleAnnouncement(const unsigned char* data, size_t size, const PLATFORM::SNetAddress& from);

    bool SendPacket(CNetPacket& packet, const PLATFORM::SNetAddress& to, std::string& error);
    // A packet of that type on the session's header, outside the reliable
    // sequence (join, accept, bye, announcement).
    CNetPacket ControlPacket(int type);
    void SendBye(const PLATFORM::SNetAddress& to, int times);
    double TimeOutLimit(const SClientConnection& peer) const;
    bool TimedOut(const SClientConnection& peer) const;
    bool BuildSnapshot(SClientConnection& peer);
    bool SendSnapshotPacket(SClientConnection& peer, std::uint16_t regularSequence);
    void StorePacket(SClientConnection& peer, std::uint16_t sequence);
    bool Resend(SClientConnection& peer, std::string& error);

    // What a flush leaves to do once it has let go of its locks.
    struct SFlushOutcome
    {
        std::vector<std::uint32_t> carsToAI;
        std::vector<PLATFORM::SNetAddress> refused;
        bool lostHost = false;
    };
    // How one peer's step of a flush went.
    enum class TPeerStep
    {
        Done,
        SendFailed,
        Refused,
    };
    using TPeerList = std::list<SClientConnection>;
    // Moves the outgoing messages into the template packet and gives it the
    // flush's sequence number, which it returns.
    std::uint16_t FillTemplate();
    void FlushPeers(std::uint16_t sequence, bool reliable, SFlushOutcome& outcome);
    TPeerStep StepPeer(SClientConnection& peer, std::uint16_t sequence, bool reliable);
    TPeerList::iterator DropPeer(TPeerList::iterator it, SFlushOutcome& outcome);
    void FinishFlush(const SFlushOutcome& outcome);
    void ClientSessionSteps();
    void DebugLine(const std::string& text);
    std::list<CNetMessage>::const_iterator FindMatch(int objectId, int type) const;

    std::uint16_t mRemotePort;
    std::uint16_t mLocalPort;
    SNetworkParams mParams;
    std::unique_ptr<PLATFORM::IUdpTransport> mOwnTransport;
    PLATFORM::IUdpTransport* mTransport = nullptr;
    INetworkGame mDefaultGame;
    INetworkGame* mGame = &mDefaultGame;
    std::ostream* mDebug;

    std::atomic<bool> mInitialized{true};
    std::atomic<bool> mConnected{false};
    std::atomic<bool> mServer{false};
    std::atomic<int> mState{SESSION_IDLE};
    std::atomic<int> mMaxPlayers{8};
    std::atomic<int> mMaxTeams{0};
    std::atomic<bool> mFinishedLoading{false};
    std::atomic<double> mClock{0.0};
    std::atomic<std::uint16_t> mSessionId{0};
    std::uint16_t mNextSequence = 1;

    mutable std::mutex mTemplateMutex;
    CNetPacket mTemplate;

    mutable std::mutex mPeersMutex;
    std::list<SClientConnection> mPeers;
    SClientConnection* mSnapshotTarget = nullptr;

    mutable std::mutex mIncomingMutex;
    std::list<CNetMessage> mIncoming;

    std::list<CNetMessage> mOutgoing;
    std::unordered_map<std::uint64_t, std::list<CNetMessage>::iterator> mOutgoingStates;

    mutable std::mutex mServersMutex;
    std::list<SServerInfo> mServers;

    // The join handshake: Join waits here for the host's accept.
    std::mutex mJoinMutex;
    std::condition_variable mJoinSignal;
    bool mJoining = false;
    bool mJoinAccepted = false;
    std::uint32_t mJoinAddress = 0;
    std::uint16_t mJoinSession = 0;

    std::unique_ptr<SReceiveContext> mReceive;
    std::unique_ptr<SReceiveContext> mDiscovery;
    bool mDiscoveryStarted = false;

    bool mSnapshotBegun = false;
    double mSnapshotBegunAt = 0.0;
    double mFlushTime = 0.0;
    double mAnnounceTime = 0.0;
    double mPruneTime = 0.0;
};
}

using NETWORK::CNetworkEngine;
using NETWORK::SClientConnection;
