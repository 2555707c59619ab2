// The core's calls into the network engine (declared by the core's engine
// seam, installed through core/EngineTable.h).
#include "net/CoreLinks.h"

#include "core/EngineTable.h"
#include "core/ObjectManager.h"
#include "net/Network.h"

namespace NETWORK
{
namespace
{
CNetwork* Network()
{
    return CObjectManager::sManager ? dynamic_cast<CNetwork*>(CObjectManager::sManager->mNetwork) : nullptr;
}

class CNetworkCoreLinks final : public CORE::INetworkLinks
{
public:
    CBaseObject* CreateEngine() override
    {
        auto* network = new CNetwork("Network", OBJECT_TYPE_NONE, HostPort, ClientPort);
        network->SetDeletable(false);
        return network;
    }

    bool IsConnected() override
    {
        CNetwork* network = Network();
        return network && network->Connected();
    }

    void Disconnect() override
    {
        if (CNetwork* network = Network())
            network->Disconnect();
    }

    // A client stays connected.
    void LeaveHostedSession() override
    {
        CNetwork* network = Network();
        if (network && network->Connected() && network->Server())
            network->Disconnect();
    }

    void FinishedLoading() override
    {
        CNetwork* network = Network();
        if (network && network->State() >= SESSION_JOINING && network->State() <= SESSION_SNAPSHOT_COMPLETE)
            network->FinishedLoading(true);
    }

    void Stop() override
    {
        if (CNetwork* network = Network())
            network->Engine().StopThreads();
    }
};
}

CORE::INetworkLinks& CoreLinks()
{
    static CNetworkCoreLinks links;
    return links;
}
}
