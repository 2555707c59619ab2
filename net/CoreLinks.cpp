// The core's calls into the network engine (declared by the core's engine
// seam, installed through core/EngineTable.h), and gameplay's network seam.
#include "net/CoreLinks.h"

#include "core/EngineTable.h"
#include "core/NetworkLink.h"
#include "core/ObjectManager.h"
#include "net/GameMessages.h"
#include "net/NetUpdateRegistry.h"
#include "net/Network.h"

#include <cstdint>

namespace NETWORK
{
namespace
{
// Looked up afresh on each call. The result is null while there is no object manager, or while its
// mNetwork is null or not a CNetwork, so callers test it.
CNetwork* Network()
{
    return CObjectManager::sManager ? dynamic_cast<CNetwork*>(CObjectManager::sManager->mNetwork) : nullptr;
}

// A joining client still plays the level it is leaving until the host's
// level has loaded and its snapshot is applied. That level's objects may
// carry the ids of the new session's (a client rejoining from a network
// level has the same cars), so they take none of its messages: those wait
// for the objects they are meant for.
bool LeavingLevel(const CNetwork& network)
{
    return !network.Server() && IsJoiningState(network.State());
}

class CGameNetworkLink : public CORE::INetworkLink
{
public:
    CORE::TNetworkRole Role() const override
    {
        CNetwork* network = Network();
        if (!network || !network->Connected())
            return CORE::TNetworkRole::Offline;
        return network->Server() ? CORE::TNetworkRole::Host : CORE::TNetworkRole::Client;
    }
    int SessionState() const override
    {
        CNetwork* network = Network();
        return network ? network->State() : -1;
    }
    void Send(const CORE::SGameMessage& message) override
    {
        CNetwork* network = Network();
        CNetMessage out;
        if (!network || !network->Connected())
            return;
        if (!ToNetMessage(message, out))
        {
            CBaseObject::sDebugOut << "NETWORK: a message of type " << message.type
                                   << " does not fit its template; not sent." << std::endl;
            return;
        }
        network->SendMessage(out);
    }
    bool Receive(std::uint32_t objectId, int type, CORE::SGameMessage& out) override
    {
        CNetwork* network = Network();
        if (!network || LeavingLevel(*network) || !CORE::IsGameMessageType(type))
            return false;
        CNetMessage in;
        while (network->ReceiveMessage(static_cast<int>(objectId), in, type))
        {
            if (FromNetMessage(in, out))
                return true;
            CBaseObject::sDebugOut << "NETWORK: a message of type " << in.GetType() << " for object " << objectId
                                   << " holds a value no game message can; dropped." << std::endl;
        }
        return false;
    }
};

CGameNetworkLink sGameLink;

class CNetworkCoreLinks final : public CORE::INetworkLinks
{
public:
    CBaseObject* CreateEngine() override
    {
        // Gameplay gets its link here, but Network() finds the engine only once the object
        // manager's mNetwork points to it. Until then the link reports Offline.
        auto* network = new CNetwork("Network", OBJECT_TYPE_NONE, HostPort, ClientPort);
        network->SetDeletable(false);
        CORE::SetNetworkLink(&sGameLink);
        InstallWorldUpdates();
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
        if (network && IsJoiningState(network->State()))
            network->FinishedLoading(true);
    }

    void Stop() override
    {
        // Only stops the engine's threads; Disconnect is a separate call.
        if (CNetwork* network = Network())
            network->Engine().StopThreads();
    }

    CORE::TSendWorldFN GetSendWorldFN(const std::string& name) override { return NETWORK::GetSendWorldFN(name); }
};
}

CORE::INetworkLinks& CoreLinks()
{
    // Built on the first call; later calls return the same object.
    static CNetworkCoreLinks links;
    return links;
}
}
