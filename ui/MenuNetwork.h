#pragma once
// What the multiplayer pages ask of the network: the servers heard on the
// LAN, joining and hosting. The network folder lies beside this one, so the
// program installs the game's own at start-up (program/MenuNetwork.cpp);
// tests install one of their own.
#include <string>

namespace UI
{
// One session heard on the LAN, as the join page shows it.
struct SServerSummary
{
    std::string address;
    std::string levelName;
    int maxPlayers = 0;
    int maxTeams = 0;
    int players = 0;
};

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

// The network the pages use: the one installed, or none (no servers, and
// hosting and joining fail). Null uninstalls.
IMenuNetwork& MenuNetwork();
void SetMenuNetwork(IMenuNetwork* network);
}
