#pragma once
// How game code below the network folder talks to a session: its role, and
// the gameplay messages it sends and takes, as plain values. The network
// engine supplies the real link; without one (or before it exists) every
// call gives the offline answer: not connected, not host, nothing received,
// sends dropped. Tests install a link of their own. Main thread only.
#include <cstdint>
#include <vector>

namespace CORE
{
// One message: its type and the values of its template's elements in order
// (integers, ids and floats alike; ids travel as their unsigned value).
// Missing values are sent as 0; strings are not carried.
struct SNetMessage
{
    int type = -1;
    std::vector<double> values;

    double Value(std::size_t i) const { return i < values.size() ? values[i] : 0.0; }
    std::uint32_t Id(std::size_t i) const;
};

class INetLink
{
public:
    virtual ~INetLink() = default;
    virtual bool Connected() const = 0;
    virtual bool Server() const = 0;
    // The session state (0: in session).
    virtual int State() const = 0;
    virtual void Send(const SNetMessage& message) = 0;
    // The oldest received message of that type addressed to the object id;
    // false when there is none.
    virtual bool Receive(std::uint32_t objectId, int type, SNetMessage& out) = 0;
};

// The link in use: the one installed, else the network engine's.
INetLink& NetLink();
// Installs a link (null: back to the network engine's). Not owned.
void SetNetLink(INetLink* link);
// The network engine's own link (defined with the network engine).
INetLink& EngineNetLink();

// Who runs the race rules: offline or the host.
inline bool NetIsOffline() { return !NetLink().Connected(); }
inline bool NetIsHost() { return NetLink().Connected() && NetLink().Server(); }
inline bool NetIsClient() { return NetLink().Connected() && !NetLink().Server(); }
}
