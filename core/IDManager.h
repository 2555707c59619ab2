#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class CWorldObject;

namespace ID
{
// The kind of a registration.
enum TIDType : int
{
    ID_NETWORK_PLAYER = 0,
    ID_AI_PLAYER = 1,
    ID_LOCAL_PLAYER = 2,
    ID_TURRET = 3,
    ID_OTHER = 4,
};

// The ids the network reserves for what its messages address besides
// objects: the session, the world and the paint map. 0 is "no id".
inline constexpr std::uint32_t SESSION_ID = 1;
inline constexpr std::uint32_t WORLD_ID = 2;
inline constexpr std::uint32_t PAINT_MAP_ID = 3;
inline constexpr std::uint32_t FIRST_PLAYER_ID = PAINT_MAP_ID + 1;
// The largest id ever handed out: one more would wrap the counter.
inline constexpr std::uint32_t LAST_ID = 0xFFFFFFFEu;

// Ids in names: exactly eight upper-case hexadecimal digits at the end.
std::string IDToHex(std::uint32_t id);
// The first eight characters; 0 for a shorter text or a character that is
// not 0-9 or A-F.
std::uint32_t HexToID(const std::string& text);
void AppendID(std::string& name, std::uint32_t id);
std::string IDSuffix(const std::string& name);
std::uint32_t GetIDFromName(const std::string& name);

// Hands out the ids of every networked object and keeps the table of the
// current race's players: the local player's car, the AI cars and the
// remote players' cars. Reset at every level switch. Main thread only.
class CIDManager
{
public:
    explicit CIDManager(int maxPlayers = 8);
    CIDManager(const CIDManager&) = delete;
    CIDManager& operator=(const CIDManager&) = delete;

    // One table for the whole run, built on first use and never destroyed,
    // so world objects that die during static destruction still unregister
    // safely. Never null; reset (not rebuilt) at every level switch.
    static CIDManager& Instance();

    // Queries.
    bool IsLocalPlayer(std::uint32_t id) const { return id == mLocalPlayerID; }
    CWorldObject* GetLocalPlayer() const { return mLocalPlayer; }
    int GetPlayerCount() const { return mPlayerCount; }
    CWorldObject* GetPlayerByIndex(int index) const;
    CWorldObject* GetPlayer(std::uint32_t id) const;
    bool IsAIPlayer(std::uint32_t id) const { return mAIPlayers.count(id) != 0; }
    bool IsNetworkPlayer(std::uint32_t id) const { return mNetworkPlayers.count(id) != 0; }
    bool IsPlayer(std::uint32_t id) const;
    bool IsTurret(std::uint32_t id) const;
    // The registered turrets in registration order (each taken out when it
    // dies): turrets apply their bonuses to them, AI drivers choose among them.
    std::vector<CWorldObject*> GetTurrets() const;
    // The turret registered under that id, or null (a turret that died has
    // left the table): AI drivers hold their target by its id.
    CWorldObject* GetTurret(std::uint32_t id) const;
    int GetPlayerIndex(std::uint32_t id) const;
    std::uint32_t GetLocalPlayerID() const { return mLocalPlayerID; }
    std::uint32_t GetNextID() const { return mNextID; }

    // Registration.
    void Reset();
    // 0 (nothing changed, a line written) when the player table is full.
    std::uint32_t AddPlayer(CWorldObject* obj);
    // False (nothing changed) for an id outside the player ids, one taken
    // already, or a full table.
    bool InsertPlayer(CWorldObject* obj, std::uint32_t id);
    // A new id by kind, appended to the object's name; 0 when none can be
    // given (full player table, exhausted ids, null object).
    std::uint32_t AcquireID(CWorldObject* obj, int kind);
    // An id chosen elsewhere. Refused (false, nothing changed): ids 0-3, the
    // last id (it would wrap the counter), an id already a player's or a
    // turret's, a player kind with an id outside the player ids.
    bool RegisterID(CWorldObject* obj, std::uint32_t id, int kind);
    bool RegisterIDAndName(CWorldObject* obj, std::uint32_t id, int kind);
    // Takes a world object out of every table (its destructor calls this).
    void Unregister(CWorldObject* obj);

    // Who drives a car. Ids not in the table these move from are ignored
    // with a line on the debug stream.
    CWorldObject* MakeNetworkPlayer(std::uint32_t id);
    void MakeAIPlayer(std::uint32_t id);
    void ReleaseNetworkPlayers();
    CWorldObject* AssignAIPlayerToPeer();
    void SetLocalPlayer(std::uint32_t id);

private:
    void Enter(CWorldObject* obj, std::uint32_t id, int kind);

    std::vector<CWorldObject*> mPlayers;
    std::uint32_t mLocalPlayerID = 0;
    CWorldObject* mLocalPlayer = nullptr;
    std::map<std::uint32_t, CWorldObject*> mAIPlayers;
    std::map<std::uint32_t, CWorldObject*> mNetworkPlayers;
    std::map<std::uint32_t, int> mIndexOfID;
    struct STurret
    {
        CWorldObject* obj;
        std::uint32_t id;
    };
    std::list<STurret> mTurrets;
    std::uint32_t mNextID;
    int mPlayerCount = 0;
    int mMaxPlayers;
    std::uint32_t mFirstObjectID;
};
}
