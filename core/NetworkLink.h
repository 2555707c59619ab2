#pragma once
// The game's seam to the network session. Gameplay sits below the network
// folder, so it sends and takes its messages through here: plain records of
// a message type and its element values in template order. The network
// folder installs the real link when it builds its engine; tests install a
// fake. Without a link the game is offline: role offline, nothing is sent,
// nothing is received. Main thread only.
#include "core/MessageTypes.h"

#include <cstdint>

namespace CORE
{
enum class TNetworkRole
{
    Offline,
    Host,
    Client,
};

// Whether the type is one that gameplay sends and takes (the link sends no
// other): 0, 2-5, 14, 15 and 17-21 of core/MessageTypes.h, whose element
// lists are the network's templates.
bool IsGameMessageType(int type);

// One message: its type and its elements in template order. Integers (ids
// included) and floats are held exactly as doubles; the link converts them
// to and from the element kinds of the type's template.
struct SGameMessage
{
    static constexpr int MaxValues = 12;

    int type = -1;
    int count = 0;
    double values[MaxValues] = {};

    SGameMessage() = default;
    explicit SGameMessage(int messageType) : type(messageType) {}
    // Appends a value; false (nothing added) when the record is full.
    bool Add(double value);
    // The value of an element; 0 for an index out of range.
    double Value(int element) const;
    std::uint32_t Id(int element) const;
    int Int(int element) const;
    float Float(int element) const { return static_cast<float>(Value(element)); }
};

class INetworkLink
{
public:
    virtual ~INetworkLink() = default;
    virtual TNetworkRole Role() const = 0;
    // The session state of the network engine (0: in session).
    virtual int SessionState() const = 0;
    // Queues the message for the peers (unreliable types 0-3, reliable the
    // rest). A record that does not fit its type's template is dropped.
    virtual void Send(const SGameMessage& message) = 0;
    // Takes the oldest received message of that type addressed to the
    // object id; false when there is none.
    virtual bool Receive(std::uint32_t objectId, int type, SGameMessage& out) = 0;
};

// The link in use (null: offline). The caller keeps it alive while set.
void SetNetworkLink(INetworkLink* link);
INetworkLink* NetworkLink();

TNetworkRole NetworkRole();
inline bool IsHost() { return NetworkRole() == TNetworkRole::Host; }
inline bool IsClient() { return NetworkRole() == TNetworkRole::Client; }
// Offline or host: the machine that runs the race rules.
inline bool RunsRaceRules() { return NetworkRole() != TNetworkRole::Client; }
// -1 offline.
int NetworkSessionState();
void SendGameMessage(const SGameMessage& message);
bool ReceiveGameMessage(std::uint32_t objectId, int type, SGameMessage& out);
}
