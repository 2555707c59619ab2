// The core's calls into the network engine (declared by the core's engine seam).
#include "core/EngineLinks.h"
#include "core/NetLink.h"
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
}

namespace CORE
{
namespace
{
NETWORK::CNetwork* CurrentNetwork()
{
    return CObjectManager::sManager ? dynamic_cast<NETWORK::CNetwork*>(CObjectManager::sManager->mNetwork) : nullptr;
}

bool IsIntegerKind(int kind)
{
    return kind != NETWORK::ELEMENT_F32 && kind != NETWORK::ELEMENT_STRING && kind != NETWORK::ELEMENT_LONG_STRING &&
           kind != NETWORK::ELEMENT_64;
}

// Integers keep their bit pattern: an id above 2^31 travels in an S32
// element unchanged.
std::uint32_t IntegerBits(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
}

bool ToWire(const SNetMessage& in, CNetMessage& out)
{
    const std::vector<int>& kinds = NETWORK::MessageTemplate(in.type);
    if (kinds.empty())
        return false;
    out.SetType(in.type);
    for (int i = 0; i < static_cast<int>(kinds.size()); ++i)
    {
        const double v = in.Value(static_cast<std::size_t>(i));
        const int kind = kinds[static_cast<std::size_t>(i)];
        if (kind == NETWORK::ELEMENT_F32)
            out.SetFloat(i, static_cast<float>(v));
        else if (kind == NETWORK::ELEMENT_S8 || kind == NETWORK::ELEMENT_U8)
        {
            const auto b = static_cast<unsigned char>(IntegerBits(v));
            out.SetU8(i, &b);
        }
        else if (kind == NETWORK::ELEMENT_S16 || kind == NETWORK::ELEMENT_U16)
        {
            const auto h = static_cast<unsigned short>(IntegerBits(v));
            out.SetU16(i, &h);
        }
        else if (IsIntegerKind(kind))
        {
            const std::uint32_t w = IntegerBits(v);
            out.SetU32(i, &w);
        }
    }
    return true;
}

void FromWire(const CNetMessage& in, SNetMessage& out)
{
    out.type = in.GetType();
    out.values.clear();
    for (int i = 0; i < in.ElementCount(); ++i)
    {
        const int kind = in.ElementKind(i);
        if (kind == NETWORK::ELEMENT_F32)
            out.values.push_back(in.GetFloat(i));
        else if (kind == NETWORK::ELEMENT_S8 || kind == NETWORK::ELEMENT_U8)
            out.values.push_back(in.GetU8(i));
        else if (kind == NETWORK::ELEMENT_S16 || kind == NETWORK::ELEMENT_U16)
            out.values.push_back(in.GetU16(i));
        else if (IsIntegerKind(kind))
            out.values.push_back(in.GetU32(i));
        else
            out.values.push_back(0.0);
    }
}

class CEngineNetLink : public INetLink
{
public:
    bool Connected() const override
    {
        NETWORK::CNetwork* n = CurrentNetwork();
        return n && n->Connected();
    }
    bool Server() const override
    {
        NETWORK::CNetwork* n = CurrentNetwork();
        return n && n->Server();
    }
    int State() const override
    {
        NETWORK::CNetwork* n = CurrentNetwork();
        return n ? n->State() : -1;
    }
    void Send(const SNetMessage& message) override
    {
        NETWORK::CNetwork* n = CurrentNetwork();
        CNetMessage wire;
        if (n && n->Connected() && ToWire(message, wire))
            n->SendMessage(wire);
    }
    bool Receive(std::uint32_t objectId, int type, SNetMessage& out) override
    {
        NETWORK::CNetwork* n = CurrentNetwork();
        CNetMessage wire;
        if (!n || !n->ReceiveMessage(static_cast<int>(objectId), wire, type))
            return false;
        FromWire(wire, out);
        return true;
    }
};
}

INetLink& EngineNetLink()
{
    static CEngineNetLink link;
    return link;
}
}
