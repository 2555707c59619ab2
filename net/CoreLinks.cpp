// The core's calls into the network engine (declared by the core's engine seam).
#include "core/EngineLinks.h"
#include "core/NetworkLink.h"
#include "core/ObjectManager.h"
#include "net/Network.h"

#include <cmath>
#include <cstdint>

namespace MANAGER::ENGINES
{
namespace
{
NETWORK::CNetwork* Network()
{
    return CObjectManager::sManager ? dynamic_cast<NETWORK::CNetwork*>(CObjectManager::sManager->mNetwork) : nullptr;
}

// Gameplay's messages as network messages: each value goes into the element
// of the same index, converted to that element's kind.
bool FillMessage(const CORE::SGameMessage& in, NETWORK::CNetMessage& out)
{
    out.SetType(in.type);
    if (out.ElementCount() != in.count)
        return false;
    for (int i = 0; i < in.count; ++i)
    {
        const double v = in.values[i];
        switch (out.ElementKind(i))
        {
        case NETWORK::ELEMENT_S8:
        case NETWORK::ELEMENT_U8:
            out.SetS8(i, static_cast<std::int8_t>(in.Int(i)));
            break;
        case NETWORK::ELEMENT_S16:
        case NETWORK::ELEMENT_U16:
            out.SetS16(i, static_cast<std::int16_t>(in.Int(i)));
            break;
        case NETWORK::ELEMENT_S32:
        case NETWORK::ELEMENT_U32:
        {
            const std::uint32_t u = v < 0.0 ? static_cast<std::uint32_t>(in.Int(i)) : in.Id(i);
            out.SetU32(i, &u);
            break;
        }
        case NETWORK::ELEMENT_F32:
            out.SetFloat(i, static_cast<float>(v));
            break;
        default:
            return false;
        }
    }
    return true;
}

void ReadMessage(const NETWORK::CNetMessage& in, CORE::SGameMessage& out)
{
    out = CORE::SGameMessage(in.GetType());
    for (int i = 0; i < in.ElementCount(); ++i)
    {
        double v = 0.0;
        switch (in.ElementKind(i))
        {
        case NETWORK::ELEMENT_S8: v = in.GetS8(i); break;
        case NETWORK::ELEMENT_U8: v = in.GetU8(i); break;
        case NETWORK::ELEMENT_S16: v = in.GetS16(i); break;
        case NETWORK::ELEMENT_U16: v = in.GetU16(i); break;
        case NETWORK::ELEMENT_S32: v = in.GetS32(i); break;
        case NETWORK::ELEMENT_U32: v = in.GetU32(i); break;
        case NETWORK::ELEMENT_F32: v = in.GetFloat(i); break;
        default: break;
        }
        if (!out.Add(v))
            return;
    }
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
        if (!FillMessage(message, out))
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
        ReadMessage(in, out);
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
