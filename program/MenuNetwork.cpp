/*
 * Lets the menus query and drive the network node through the UI's own interface. Each call looks
 * the node up again through the current object manager, so no pointer is left over when a reload
 * deletes and rebuilds the manager. Without a node, the calls answer zero, false or a default
 * summary.
 */
#include "program/MenuNetwork.h"

#include "core/ObjectManager.h"
#include "net/Network.h"
#include "ui/MenuNetwork.h"

namespace PROGRAM
{
namespace
{
NETWORK::CNetwork* Node()
{
    CObjectManager* m = CObjectManager::sManager;
    // The cast gives null both when mNetwork is null and when it is not a CNetwork, so callers
    // need one test.
    return m ? dynamic_cast<NETWORK::CNetwork*>(m->mNetwork) : nullptr;
}

class CNodeMenuNetwork : public UI::IMenuNetwork
{
public:
    int ServerCount() override
    {
        NETWORK::CNetwork* network = Node();
        return network ? network->ServerCount() : 0;
    }
    UI::SServerSummary GetServer(unsigned index) override
    {
        UI::SServerSummary out;
        NETWORK::CNetwork* network = Node();
        // The count must be known to be positive before the cast, since a negative one would
        // become a huge unsigned value and let a bad index through.
        if (!network || network->ServerCount() <= 0 || index >= static_cast<unsigned>(network->ServerCount()))
            return out;
        SServerInfo info;
        network->GetServerInfo(index, info);
        out.address = info.GetAddress();
        out.levelName = info.GetLevelName();
        out.maxPlayers = info.GetMaxPlayers();
        out.maxTeams = info.GetMaxTeams();
        out.players = info.GetNumPlayers();
        return out;
    }
    bool Connected() override
    {
        NETWORK::CNetwork* network = Node();
        return network && network->Connected();
    }
    bool Join(const std::string& address, unsigned short remotePort, unsigned short localPort) override
    {
        NETWORK::CNetwork* network = Node();
        return network && network->Join(address, remotePort, localPort);
    }
    bool Host(unsigned short remotePort, unsigned short localPort, int maxPlayers, int maxTeams) override
    {
        NETWORK::CNetwork* network = Node();
        if (!network)
            return false;
        // The limits are set first so that they are in place when Host starts.
        network->SetMaxPlayers(maxPlayers);
        network->SetMaxTeams(maxTeams);
        return network->Host(remotePort, localPort);
    }
};
}

UI::IMenuNetwork& NodeMenuNetwork()
{
    static CNodeMenuNetwork network;
    return network;
}
}
