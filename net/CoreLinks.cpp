// The core's calls into the network engine (declared by the core's engine seam).
#include "core/EngineLinks.h"
#include "core/NetworkLink.h"
#include "core/ObjectManager.h"
#include "core/ObjectLinks.h"
#include "net/GameMessages.h"
#include "net/NetUpdateRegistry.h"
#include "net/Network.h"

#include <cstdint>

namespace MANAGER::ENGINES
{
namespace
{
NETWORK::CNetwork* Network()
{
    return CObjectManager::sManager ? dynamic_cast<NETWORK::CNetwork*>(CObjectManager::sManager->mNetwork) : nullptr;
}

class CGameNetworkLink : public CORE::INetworkLink
{
public:
    CORE::TNetworkRole Role() const override
    {
        NETWORK::CNetwork* network = Network();
        if (!network || !network->Connected())
            return CORE::TNetworkRole::Offline;
        return network->Server() ? CORE::TNetworkRole::Host : CORE::TNetworkRole::Client;
    }
    int SessionState() const override
    {
        NETWORK::CNetwork* network = Network();
        return network ? network->State() : -1;
    }
    void Send(const CORE::SGameMessage& message) override
    {
        NETWORK::CNetwork* network = Network();
        NETWORK::CNetMessage out;
        if (!network || !network->Connected())
            return;
        if (!NETWORK::ToNetMessage(message, out))
        {
            CBaseObject::sDebugOut << "NETWORK: a message of type " << message.type
                                   << " does not fit its template; not sent." << std::endl;
            return;
        }
        network->SendMessage(out);
    }
    bool Receive(std::uint32_t objectId, int type, CORE::SGameMessage& out) override
    {
        NETWORK::CNetwork* network = Network();
        NETWORK::CNetMessage in;
        if (!network || !network->ReceiveMessage(static_cast<int>(objectId), in, type))
            return false;
        NETWORK::FromNetMessage(in, out);
        return true;
    }
};

CGameNetworkLink sGameLink;
}

CBaseObject* CreateNetworkEngine()
{
    auto* network = new NETWORK::CNetwork("Network", OBJECT_TYPE_NONE, NETWORK::HostPort, NETWORK::ClientPort);
    network->SetDeletable(false);
    CORE::SetNetworkLink(&sGameLink);
    NETWORK::InstallWorldUpdates();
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

namespace CORE
{
TSendWorldFN GetSendWorldFN(const std::string& name)
{
    return NETWORK::GetSendWorldFN(name);
}
}
