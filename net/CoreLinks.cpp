// The core's calls into the network engine (declared by the core's engine seam).
#include "core/EngineLinks.h"
#include "core/ObjectManager.h"
#include "net/Network.h"

namespace MANAGER::ENGINES
{
namespace
{
NETWORK::CNetwork* Network()
{
    return CObjectManager::sManager ? dynamic_cast<NETWORK::CNetwork*>(CObjectManager::sManager->mNetwork) : nullptr;
}
}

CBaseObject* CreateNetworkEngine()
{
    auto* network = new NETWORK::CNetwork("Network", OBJECT_TYPE_NONE, NETWORK::HostPort, NETWORK::ClientPort);
    network->SetDeletable(false);
    return network;
}

bool NetworkIsConnected()
{
    NETWORK::CNetwork* network = Network();
    return network && network->Connected();
}

void NetworkDisconnect()
{
    if (NETWORK::CNetwork* network = Network())
        network->Disconnect();
}

void LeaveHostedSession()
{
    NETWORK::CNetwork* network = Network();
    if (network && network->Connected() && network->Server())
        network->Disconnect();
}

void NetworkFinishedLoading()
{
    NETWORK::CNetwork* network = Network();
    if (network && network->State() >= 2 && network->State() <= 5)
        network->FinishedLoading(true);
}

void StopNetwork()
{
    if (NETWORK::CNetwork* network = Network())
        network->Engine().StopThreads();
}

int NetworkServerCount()
{
    NETWORK::CNetwork* network = Network();
    return network ? network->ServerCount() : 0;
}

bool NetworkServerInfo(unsigned index, SServerSummary& out)
{
    out = SServerSummary();
    NETWORK::CNetwork* network = Network();
    if (!network || network->ServerCount() <= 0 || index >= static_cast<unsigned>(network->ServerCount()))
        return false;
    SServerInfo info;
    network->GetServerInfo(index, info);
    out.address = info.GetAddress();
    out.levelName = info.GetLevelName();
    out.maxPlayers = info.GetMaxPlayers();
    out.maxTeams = info.GetMaxTeams();
    out.players = info.GetNumPlayers();
    return true;
}

bool NetworkJoin(const std::string& address, unsigned short remotePort, unsigned short localPort)
{
    NETWORK::CNetwork* network = Network();
    return network && network->Join(address, remotePort, localPort);
}

bool NetworkHost(unsigned short remotePort, unsigned short localPort, int maxPlayers, int maxTeams)
{
    NETWORK::CNetwork* network = Network();
    if (!network)
        return false;
    network->SetMaxPlayers(maxPlayers);
    network->SetMaxTeams(maxTeams);
    return network->Host(remotePort, localPort);
}
}
