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
}
