#include "ui/MenuNetwork.h"

namespace UI
{
namespace
{
class CNodeNetwork : public IMenuNetwork
{
public:
    int ServerCount() override { return MANAGER::ENGINES::NetworkServerCount(); }
    SServerSummary GetServer(unsigned index) override
    {
        SServerSummary s;
        MANAGER::ENGINES::NetworkServerInfo(index, s);
        return s;
    }
    bool Connected() override { return MANAGER::ENGINES::NetworkIsConnected(); }
    bool Join(const std::string& address, unsigned short remotePort, unsigned short localPort) override
    {
        return MANAGER::ENGINES::NetworkJoin(address, remotePort, localPort);
    }
    bool Host(unsigned short remotePort, unsigned short localPort, int maxPlayers, int maxTeams) override
    {
        return MANAGER::ENGINES::NetworkHost(remotePort, localPort, maxPlayers, maxTeams);
    }
};

CNodeNetwork sNodeNetwork;
IMenuNetwork* sNetwork = nullptr;
}

IMenuNetwork& MenuNetwork()
{
    return sNetwork ? *sNetwork : sNodeNetwork;
}

void SetMenuNetwork(IMenuNetwork* network)
{
    sNetwork = network;
}
}
