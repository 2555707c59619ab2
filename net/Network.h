/*
 * Puts a thin main-thread front before the network engine: nearly every call is passed straight
 * on, so queues, locks and session state live in the engine. What the node adds is the link to the
 * game, the ports for the console commands and the static hooks that fill and apply a join
 * snapshot.
 */
#pragma once
#include "core/BaseObject.h"
#include "net/NetworkEngine.h"

#include <functional>
#include <memory>
#include <string>

namespace NETWORK
{
// The network node of the object tree ("Network" under "System"). Game code
// reaches the network only through it, on the main thread; it owns the
// engine and answers the console's network commands.
class CNetwork : public CBaseObject
{
public:
    CNetwork(const std::string& name, std::uint8_t type, unsigned short remotePort, unsigned short localPort,
             const SNetworkParams& params = {});
    // Defined in the source file because CGameLink is only declared here, and unique_ptr needs the
    // full type to delete it.
    ~CNetwork() override;

    void Update() override;
    void Draw() override {}
    CBaseObject* Clone() override { return nullptr; }
    bool Command(const std::string& line) override;

    bool Server() const { return mEngine->IsServer(); }
    bool Host(unsigned short remotePort, unsigned short localPort) { return mEngine->Host(remotePort, localPort); }
    bool Join(const std::string& address, unsigned short remotePort, unsigned short localPort)
    {
        return mEngine->Join(address, remotePort, localPort);
    }
    void Disconnect() { mEngine->Disconnect(); }
    bool IsInitialized() const { return mEngine->IsInitialized(); }
    bool Connected() const { return mEngine->IsConnected(); }
    // Only queues the message; it leaves with a later flush, from Update or from Flush.
    void SendMessage(const CNetMessage& message) { mEngine->SendMessage(message); }
    void Flush() { mEngine->Flush(); }
    int State() const { return mEngine->GetState(); }
    // Setting the idle state while connected makes the next Update disconnect.
    void SetState(int state) { mEngine->SetState(state); }
    bool IsFinishedLoading() const { return mEngine->IsFinishedLoading(); }
    // Set by the game once the new level is loaded; the engine applies the snapshot only then and
    // clears the flag.
    void FinishedLoading(bool done) { mEngine->FinishedLoading(done); }
    double SnapshotAge() const { return mEngine->SnapshotAge(); }
    bool ReceiveMessage(int objectId, CNetMessage& out, int type) { return mEngine->PopMessage(objectId, out, type); }
    bool HasMessage(int objectId, int type) const { return mEngine->HasMessage(objectId, type); }
    int ServerCount() const { return mEngine->ServerCount(); }
    void GetServerInfo(unsigned index, SServerInfo& out) const { mEngine->GetServerInfo(index, out); }
    void SetMaxPlayers(int n) { mEngine->SetMaxPlayers(n); }
    void SetMaxTeams(int n) { mEngine->SetMaxTeams(n); }
    int GetMaxPlayers() const { return mEngine->GetMaxPlayers(); }
    int GetMaxTeams() const { return mEngine->GetMaxTeams(); }

    CNetworkEngine& Engine() { return *mEngine; }

    // The join snapshot's content (world updates) is sent and applied by the
    // world-update code, which installs itself here.
    struct SSnapshotHooks
    {
        // Runs inside the host's flush with the engine's template and peers locks held, so it must
        // not flush, disconnect or host: those take the same locks and would hang.
        std::function<void()> send;
        // False ends the session and returns the client to the menu.
        std::function<bool()> apply;
    };
    static void SetSnapshotHooks(const SSnapshotHooks& hooks);

private:
    class CGameLink;

    std::unique_ptr<CGameLink> mGame;
    std::unique_ptr<CNetworkEngine> mEngine;
    // Used by the console commands; Host and Join calls with other ports do not change them.
    unsigned short mRemotePort;
    unsigned short mLocalPort;
};
}
