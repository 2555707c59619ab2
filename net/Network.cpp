/*
 * Connects the object tree and the console to the network engine. CNetwork hands its engine a
 * CGameLink, through which the session steps read the level name, switch levels, hand cars to
 * clients and back to the AI, and reach the installed snapshot hooks. Update drives the engine
 * once per turn before the node's children, and Command turns console lines into engine calls. The
 * link must outlive the engine, because the engine calls it from its own steps.
 */
#include "net/Network.h"

#include "core/WorldObject.h"
#include "core/CurrentLevel.h"
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"

namespace NETWORK
{
namespace
{
// A function-local static is built on first use, so hooks can be installed from another file's
// static initialisation. Every node shares this one set.
CNetwork::SSnapshotHooks& SnapshotHooks()
{
    static CNetwork::SSnapshotHooks hooks;
    return hooks;
}

// Text of blanks only comes back empty; otherwise both ends are cut, so " 1 2 " gives "1 2" with
// the inner blank kept.
std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
}

// Replaces the whole pair, so a hook left empty in the argument clears the one installed before.
void CNetwork::SetSnapshotHooks(const SSnapshotHooks& hooks)
{
    SnapshotHooks() = hooks;
}

// What the session steps need of the rest of the game, found through the
// object manager at every call.
class CNetwork::CGameLink : public INetworkGame
{
public:
    std::string CurrentLevelName() override
    {
        return CObjectManager::sManager ? CObjectManager::sManager->CurrentLevelName() : std::string();
    }

    // The switch waits for the end of the manager's turn: switching now would
    // delete the level while the manager is still walking its children.
    bool SwitchLevel(const std::string& name) override
    {
        // The name is checked against the "Levels" resources first, so an unknown level returns
        // false with nothing pending and the client session can end cleanly.
        CObjectManager* manager = CObjectManager::sManager;
        CBaseObject* levels = manager && manager->GetResources() ? manager->GetResources()->FindChild("Levels") : nullptr;
        if (!levels || !dynamic_cast<MANAGER::CGameLevel*>(levels->FindChild(name)))
            return false;
        manager->SetNextLevel(name);
        manager->mSwitchPending = true;
        return true;
    }

    void SendWorldUpdates() override
    {
        if (SnapshotHooks().send)
            SnapshotHooks().send();
    }

    // Without an apply hook the answer is false, which the engine treats as a failed snapshot: it
    // disconnects and goes back to the menu.
    bool ProcessWorldUpdate() override { return SnapshotHooks().apply && SnapshotHooks().apply(); }

    bool AssignCarToPeer(std::uint32_t& carId) override
    {
        // True with a zero id means "accepted without a car", and the host then sends no player
        // assignment. False means a race has no car to give, and the host refuses the client.
        carId = 0;
        ID::CIDManager& ids = ID::CIDManager::Instance();
        // Outside a race (the menus) there is no car to give and none needed.
        if (ids.GetPlayerCount() == 0)
            return true;
        CWorldObject* car = ids.AssignAIPlayerToPeer();
        if (!car)
            return false;
        carId = ID::GetIDFromName(car->mName);
        return carId != 0;
    }

    void MakeAIPlayer(std::uint32_t id) override { ID::CIDManager::Instance().MakeAIPlayer(id); }

    void ReleaseNetworkPlayers() override { ID::CIDManager::Instance().ReleaseNetworkPlayers(); }

    // Does nothing in the menu itself, so a session that fails there does not reload it.
    void ReturnToMenu() override
    {
        CObjectManager* manager = CObjectManager::sManager;
        if (!manager || manager->CurrentLevelName() == "Main Menu")
            return;
        manager->SetNextLevel("Main Menu");
        manager->mSwitchPending = true;
    }

    // Leaves both outputs untouched when it returns false. The menu level also arrives as a race
    // level pointer, so the cast is what keeps its limits out.
    bool HostedLevelLimits(int& players, int& teams) override
    {
        MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
        if (!level || dynamic_cast<MANAGER::CMenuLevel*>(level))
            return false;
        players = level->mMaxPlayers;
        teams = level->mMaxTeams;
        return true;
    }
};

CNetwork::CNetwork(const std::string& name, std::uint8_t type, unsigned short remotePort, unsigned short localPort,
                   const SNetworkParams& params)
    : CBaseObject(name, type), mGame(std::make_unique<CGameLink>()),
      mEngine(std::make_unique<CNetworkEngine>(remotePort, localPort, params)), mRemotePort(remotePort),
      mLocalPort(localPort)
{
    mEngine->SetGame(mGame.get());
    mEngine->SetDebugStream(CBaseObject::sDebugOut);
}

CNetwork::~CNetwork()
{
    // The engine disconnects and stops its threads before the link it calls goes.
    mEngine.reset();
}

// The engine goes first, so messages received since the last turn have been through the session
// steps before the children run.
void CNetwork::Update()
{
    mEngine->Update(TIMER::CGameTimer::FrameTime());
    CBaseObject::Update();
}

// True means the word was recognised, even when the action failed; the failure shows only as a
// debug line.
bool CNetwork::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "join")
    {
        const std::string address = Trimmed(CommandRest(line));
        // The node was made with the ports a client uses: it sends to the
        // remote port and listens on the local one.
        if (Join(address, mRemotePort, mLocalPort))
            DebugLine("Joined: " + address);
        else
            DebugLine("Failed to join: " + address);
        return true;
    }
    if (word == "host")
    {
        // The level's limits are taken before hosting, since join requests are checked against
        // them as soon as the socket is open. The ports are crossed on purpose: a node made with
        // remote 5000 and local 5001 joins by sending to 5000, so as host it listens on 5000 and
        // sends to 5001.
        mEngine->TakeLimitsFromLevel();
        if (Host(mLocalPort, mRemotePort))
            DebugLine("Hosting a network session");
        else
            DebugLine("Failed to host a network session");
        return true;
    }
    if (word == "disconnect")
    {
        Disconnect();
        DebugLine("Disconnected");
        return true;
    }
    if (word == "say")
    {
        std::string text;
        // Without a quoted text nothing is sent, but the command still counts as handled.
        if (QuotedArgument(line, text))
        {
            CNetMessage chat(MSG_CHAT);
            chat.SetString(0, text);
            SendMessage(chat);
        }
        return true;
    }
    if (word == "help" || word == "?")
    {
        DebugLine("Available commands:");
        DebugLine("join X.X.X.X");
        DebugLine("host");
        DebugLine("disconnect");
        DebugLine("say \"MESSAGE\"");
        return true;
    }
    if (word == "debug")
        return CBaseObject::Command(line);
    return false;
}
}
