/*
 * Gives out eight-digit hexadecimal ids, writes them at the end of object names and records who
 * drives which car. AcquireID picks a new id and RegisterID takes a given one; both claim a player
 * slot through InsertPlayer when the kind needs one, and only then let Enter file the object by
 * kind. The driver changes further down move a car between the AI map, the network map and the
 * single local-player entry, while its id and its index in joining order stay the same.
 */
#include "core/IDManager.h"

#include "core/BaseObject.h"
#include "core/ObjectLinks.h"
#include "core/WorldObject.h"
#include "platform/base/Random.h"

#include <algorithm>
#include <vector>

namespace ID
{
namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string NameOf(const CWorldObject* obj)
{
    return obj ? obj->mName : std::string("(none)");
}

// The kinds that take a slot of the player table.
bool IsPlayerKind(int kind)
{
    return kind == ID_NETWORK_PLAYER || kind == ID_AI_PLAYER || kind == ID_LOCAL_PLAYER;
}
}

// Fills from the last digit backwards, four bits at a time, so leading zeros remain: 31 gives
// "0000001F".
std::string IDToHex(std::uint32_t id)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i)
    {
        text[static_cast<size_t>(i)] = digits[id & 0xF];
        id >>= 4;
    }
    return text;
}

std::uint32_t HexToID(const std::string& text)
{
    if (text.size() < 8)
        return 0;
    std::uint32_t id = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return 0;
        // Each digit shifts the earlier ones up by four bits: "0000001F" ends as 1 * 16 + 15 = 31.
        id = (id << 4) | static_cast<std::uint32_t>(digit);
    }
    return id;
}

void AppendID(std::string& name, std::uint32_t id)
{
    name += IDToHex(id);
}

// A name too short to hold an id yields eight zeros, which GetIDFromName turns into 0, the value
// for no id.
std::string IDSuffix(const std::string& name)
{
    if (name.size() < 8)
        return std::string(8, '0');
    return name.substr(name.size() - 8);
}

std::uint32_t GetIDFromName(const std::string& name)
{
    return HexToID(IDSuffix(name));
}

// Player ids run from FIRST_PLAYER_ID to just below mFirstObjectID: with 8 players that is 4 to
// 11, and other objects start at 12.
CIDManager::CIDManager(int maxPlayers)
    : mNextID(static_cast<std::uint32_t>(maxPlayers) + FIRST_PLAYER_ID),
      mMaxPlayers(maxPlayers),
      mFirstObjectID(static_cast<std::uint32_t>(maxPlayers) + FIRST_PLAYER_ID)
{
    mPlayers.assign(static_cast<size_t>(mMaxPlayers), nullptr);
}

CIDManager& CIDManager::Instance()
{
    // Never destroyed: world objects that outlive static destruction still
    // unregister themselves safely.
    static CIDManager* instance = new CIDManager(8);
    return *instance;
}

// An index in range can still give null, since Unregister empties a slot without lowering
// mPlayerCount; a loop over the players must check for it.
CWorldObject* CIDManager::GetPlayerByIndex(int index) const
{
    if (index < 0 || index >= mPlayerCount)
        return nullptr;
    return mPlayers[static_cast<size_t>(index)];
}

CWorldObject* CIDManager::GetPlayer(std::uint32_t id) const
{
    return GetPlayerByIndex(GetPlayerIndex(id));
}

bool CIDManager::IsPlayer(std::uint32_t id) const
{
    return IsAIPlayer(id) || IsNetworkPlayer(id) || id == mLocalPlayerID;
}

bool CIDManager::IsTurret(std::uint32_t id) const
{
    // The id given at registration: a turret registered without its id in
    // its name is still found.
    return std::any_of(mTurrets.begin(), mTurrets.end(), [id](const STurret& t) { return t.id == id; });
}

std::vector<CWorldObject*> CIDManager::GetTurrets() const
{
    std::vector<CWorldObject*> turrets;
    for (const STurret& t : mTurrets)
        turrets.push_back(t.obj);
    return turrets;
}

int CIDManager::GetPlayerIndex(std::uint32_t id) const
{
    auto it = mIndexOfID.find(id);
    return it == mIndexOfID.end() ? -1 : it->second;
}

// Touches neither the objects nor their names. The ids start over, so an object kept across a
// reset may carry an id that is handed out again.
void CIDManager::Reset()
{
    mNextID = mFirstObjectID;
    mPlayerCount = 0;
    mLocalPlayerID = 0;
    mLocalPlayer = nullptr;
    mAIPlayers.clear();
    mNetworkPlayers.clear();
    mIndexOfID.clear();
    mPlayers.assign(static_cast<size_t>(mMaxPlayers), nullptr);
    mTurrets.clear();
}

// The id follows from the number of slots taken: the third player to join gets 4 + 2 = 6.
std::uint32_t CIDManager::AddPlayer(CWorldObject* obj)
{
    const std::uint32_t id = FIRST_PLAYER_ID + static_cast<std::uint32_t>(mPlayerCount);
    return InsertPlayer(obj, id) ? id : 0;
}

// Slots are filled in joining order, not by id: id 9 inserted first gets index 0. The kind of
// player is not recorded here; that is left to Enter.
bool CIDManager::InsertPlayer(CWorldObject* obj, std::uint32_t id)
{
    if (mPlayerCount >= mMaxPlayers)
    {
        DebugLine("The player table is full: " + NameOf(obj) + " gets no player id.");
        return false;
    }
    if (id < FIRST_PLAYER_ID || id >= mFirstObjectID || mIndexOfID.count(id))
    {
        DebugLine("Id " + IDToHex(id) + " cannot be a player id for " + NameOf(obj) + ".");
        return false;
    }
    mPlayers[static_cast<size_t>(mPlayerCount)] = obj;
    mIndexOfID[id] = mPlayerCount;
    ++mPlayerCount;
    return true;
}

// Checks nothing, so the caller must have accepted the id first. ID_OTHER is filed nowhere, so
// such objects cannot be looked up here.
void CIDManager::Enter(CWorldObject* obj, std::uint32_t id, int kind)
{
    switch (kind)
    {
    case ID_NETWORK_PLAYER:
        mNetworkPlayers[id] = obj;
        break;
    case ID_AI_PLAYER:
        mAIPlayers[id] = obj;
        break;
    case ID_LOCAL_PLAYER:
        mLocalPlayerID = id;
        mLocalPlayer = obj;
        break;
    case ID_TURRET:
        mTurrets.push_back({obj, id});
        break;
    default:
        break;
    }
}

std::uint32_t CIDManager::AcquireID(CWorldObject* obj, int kind)
{
    if (!obj)
        return 0;
    std::uint32_t id;
    if (IsPlayerKind(kind))
    {
        // The slot is claimed before Enter and AppendID run, so a full table leaves the maps and
        // the name unchanged.
        id = AddPlayer(obj);
        if (id == 0)
            return 0;
    }
    else
    {
        if (mNextID > LAST_ID)
        {
            DebugLine("No object id is left for " + obj->mName + ".");
            return 0;
        }
        id = mNextID++;
    }
    Enter(obj, id, kind);
    AppendID(obj->mName, id);
    return id;
}

bool CIDManager::RegisterID(CWorldObject* obj, std::uint32_t id, int kind)
{
    if (!obj)
        return false;
    if (id < FIRST_PLAYER_ID || id > LAST_ID)
    {
        DebugLine("Id " + IDToHex(id) + " is reserved and was not registered for " + obj->mName + ".");
        return false;
    }
    if (mIndexOfID.count(id) || IsPlayer(id) || IsTurret(id))
        return false;
    if (IsPlayerKind(kind) && !InsertPlayer(obj, id))
        return false;
    Enter(obj, id, kind);
    // Keeps later AcquireID calls clear of this id: registering 20 while the next is 12 moves the
    // next to 21. Player ids lie below mFirstObjectID and so never move it.
    if (id >= mNextID)
        mNextID = id + 1;
    return true;
}

bool CIDManager::RegisterIDAndName(CWorldObject* obj, std::uint32_t id, int kind)
{
    if (!RegisterID(obj, id, kind))
        return false;
    AppendID(obj->mName, id);
    return true;
}

// Searches by pointer, not by id, and only compares the pointer without reading the object, so it
// can run during destruction and does nothing for an object that was never registered.
void CIDManager::Unregister(CWorldObject* obj)
{
    if (!obj)
        return;
    // The player's slot stays taken (indices are joining order) but empty.
    for (auto it = mIndexOfID.begin(); it != mIndexOfID.end();)
    {
        CWorldObject*& slot = mPlayers[static_cast<size_t>(it->second)];
        if (slot == obj)
        {
            slot = nullptr;
            it = mIndexOfID.erase(it);
        }
        else
            ++it;
    }
    for (auto* map : {&mAIPlayers, &mNetworkPlayers})
        for (auto it = map->begin(); it != map->end();)
            it = it->second == obj ? map->erase(it) : std::next(it);
    if (mLocalPlayer == obj)
    {
        mLocalPlayer = nullptr;
        mLocalPlayerID = 0;
    }
    mTurrets.remove_if([obj](const STurret& t) { return t.obj == obj; });
}

// Moves only the map entry; swapping the behaviours is left to the caller. A car that is already a
// network player is returned as it is.
CWorldObject* CIDManager::MakeNetworkPlayer(std::uint32_t id)
{
    auto it = mAIPlayers.find(id);
    if (it == mAIPlayers.end())
    {
        auto net = mNetworkPlayers.find(id);
        if (net != mNetworkPlayers.end())
            return net->second;
        DebugLine("No AI player has id " + IDToHex(id) + ".");
        return nullptr;
    }
    CWorldObject* car = it->second;
    mAIPlayers.erase(it);
    mNetworkPlayers[id] = car;
    DebugLine(car->mName + " is now a network player");
    return car;
}

void CIDManager::MakeAIPlayer(std::uint32_t id)
{
    auto it = mNetworkPlayers.find(id);
    if (it == mNetworkPlayers.end())
    {
        DebugLine("No network player has id " + IDToHex(id) + ".");
        return;
    }
    CWorldObject* car = it->second;
    mNetworkPlayers.erase(it);
    car->RemoveBehavior("PlayerBehavior");
    car->AddBehavior("EasyAI");
    mAIPlayers[id] = car;
    DebugLine(car->mName + " is now an Easy AI");
}

void CIDManager::ReleaseNetworkPlayers()
{
    // The ids are copied first because MakeAIPlayer erases from the very map this loop walks.
    std::vector<std::uint32_t> ids;
    for (const auto& [id, car] : mNetworkPlayers)
        ids.push_back(id);
    for (std::uint32_t id : ids)
        MakeAIPlayer(id);
    if (mLocalPlayer)
    {
        mLocalPlayer->RemoveBehavior("EasyAI");
        // One driver behaviour per car: a second would drive it twice.
        if (!mLocalPlayer->GetBehavior("PlayerBehavior"))
            mLocalPlayer->AddBehavior("PlayerBehavior");
    }
}

CWorldObject* CIDManager::AssignAIPlayerToPeer()
{
    if (mAIPlayers.empty())
        return nullptr;
    auto it = mAIPlayers.begin();
    std::advance(it, PLATFORM::Rand() % static_cast<int>(mAIPlayers.size()));
    const std::uint32_t id = it->first;
    CWorldObject* car = MakeNetworkPlayer(id);
    if (!car)
        return nullptr;
    car->RemoveBehavior("EasyAI");
    BEHAVIOR::CBehavior* driver = car->AddBehavior("PlayerBehavior");
    // The input's name carries the car's id, as in "NetInput00000005", which keeps the names of
    // different cars apart.
    CORE::GiveNetworkInput(car, driver, "NetInput" + IDToHex(id));
    return car;
}

void CIDManager::SetLocalPlayer(std::uint32_t id)
{
    if (id == mLocalPlayerID)
        return;
    if (!mAIPlayers.count(id) && !mNetworkPlayers.count(id))
    {
        DebugLine("No car has id " + IDToHex(id) + "; the local player stays.");
        return;
    }
    CWorldObject* old = mLocalPlayer;
    if (old)
    {
        old->RemoveBehavior("PlayerBehavior");
        old->RemoveBehavior("RoundTimer");
        old->AddBehavior("EasyAI");
        // The local car is in neither map, so it must be entered here under its old id before
        // mLocalPlayerID is overwritten.
        mAIPlayers[mLocalPlayerID] = old;
        DebugLine(old->mName + " is now an Easy AI");
    }
    // Whichever map held the car, it is in the network map after this, so the lines below can
    // fetch and erase it in one place.
    if (mAIPlayers.count(id))
        MakeNetworkPlayer(id);
    mLocalPlayerID = id;
    mLocalPlayer = mNetworkPlayers[id];
    mNetworkPlayers.erase(id);

    CWorldObject* car = mLocalPlayer;
    // Both drivers are removed because the car may have come from either map.
    car->RemoveBehavior("EasyAI");
    car->RemoveBehavior("PlayerBehavior");
    BEHAVIOR::CBehavior* driver = car->AddBehavior("PlayerBehavior");
    car->AddBehavior("RoundTimer");
    if (old)
    {
        for (const char* flag : {"Milliseconds", "Seconds", "Minutes"})
        {
            // A flag the old car lacks leaves the new car's value alone.
            auto f = old->mFlags.find(flag);
            if (f != old->mFlags.end())
                car->mFlags[flag] = f->second;
        }
    }
    CORE::GiveLocalInput(car, driver);
}
}
