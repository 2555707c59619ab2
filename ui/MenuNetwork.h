#pragma once
// What the multiplayer pages ask of the network: the servers heard on the
// LAN, joining and hosting. The game's own goes through the core's seam to
// the network node; tests install one of their own.
#include "core/EngineLinks.h"

#include <string>

namespace UI
{
using SServerSummary = MANAGER::ENGINES::SServerSummary;

class IMenuNetwork
{
public:
    virtual ~IMenuNetwork() = default;
    virtual int ServerCount() = 0;
    // An empty record for an index outside the list.
    virtual SServerSummary GetServer(unsigned index) = 0;
    virtual bool Connected() = 0;
    virtual bool Join(const std::string& address, unsigned short remotePort, unsigned short localPort) = 0;
    // Sets the session's limits and hosts; false when hosting failed.
    virtual bool Host(unsigned short remotePort, unsigned short localPort, int maxPlayers, int maxTeams) = 0;
};

// The network the pages use; null puts the game's own back.
IMenuNetwork& MenuNetwork();
void SetMenuNetwork(IMenuNetwork* network);
}
