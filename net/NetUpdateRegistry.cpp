/*
 * Carries the state of a running race from the host to a joining client. On the host,
 * SendWorldState sends the level name and world blob, and send functions looked up by name add
 * objects as a header plus a blob, or the paint map as chunks. On the client, ProcessWorldUpdate
 * takes these messages from the network, applies team data, paint and clock first, then rebuilds
 * each object and passes it to the receiver for its kind. InstallWorldUpdates hooks both halves
 * into the network engine. The functions share state through global managers and the network node,
 * not through parameters.
 */
#include "net/NetUpdateRegistry.h"

#include "core/BehaviorRegistry.h"
#include "core/CurrentLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/ObjectLinks.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/Effects.h"
#include "gameplay/MainTurretBehavior.h"
#include "gameplay/RoundRules.h"
#include "gameplay/PowerupBehavior.h"
#include "gameplay/RaceState.h"
#include "gameplay/Teams.h"
#include "gameplay/TurretBehavior.h"
#include "gameplay/Weapons.h"
#include "net/Network.h"
#include "net/WorldBlobs.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"
#include "platform/base/ByteReader.h"
#include "render/GameWorld.h"
#include "render/HeightMap.h"

#include <cmath>

namespace NETWORK
{
namespace
{
// Looked up afresh on each call, so no pointer outlives the object manager. Null means there is no
// manager or no network engine in it, and the callers then do nothing.
CNetwork* Node()
{
    return CObjectManager::sManager ? dynamic_cast<CNetwork*>(CObjectManager::sManager->mNetwork) : nullptr;
}

void Line(const std::string& text)
{
    CBaseObject::sDebugOut << "NETWORK: " << text << std::endl;
}

// Uses find, so asking for a flag the object lacks gives 0 and does not add it to the map.
float Flag(const CBaseObject* object, const char* name)
{
    auto it = object->mFlags.find(name);
    return it == object->mFlags.end() ? 0.0f : it->second;
}

using BEHAVIOR::RACE::IdOf;

// Sends the header first, then the state under the object's id. The client builds the object from
// the header and uses the id of that object to fetch the blob, so both must stem from the same
// object. The blob travels in a short string element: it has to fit in 255 bytes, as SetData cuts
// the rest.
void SendBlob(CWorldObject* object, char kind, const TBytes& blob)
{
    CNetwork* network = Node();
    if (!network)
        return;
    SendWorldObjectHeader(object, kind);
    CNetMessage update(MSG_NET_UPDATE);
    update.SetS32(0, IdOf(object));
    update.SetData(1, blob.data(), static_cast<unsigned>(blob.size()));
    network->SendMessage(update);
}

// The object's message 7 as bytes; false when none is waiting.
bool TakeBlob(int id, TBytes& out)
{
    // Takes one waiting message for this id. Id 0 is turned away before the network is asked.
    CNetwork* network = Node();
    CNetMessage update;
    if (!network || id == 0 || !network->ReceiveMessage(id, update, MSG_NET_UPDATE))
        return false;
    unsigned length = 0;
    const unsigned char* bytes = update.GetData(1, &length);
    if (!bytes)
        return false;
    // Copied out because the pointer leads into the local message, which ends with this function.
    out.assign(bytes, bytes + length);
    return true;
}

// Asks each behaviour for a driver and takes the first one offered. The driver may thus sit inside
// another behaviour and need not be in the car's own list. Null when none holds one.
BEHAVIOR::CDriverBehavior* Driver(CWorldObject* car)
{
    for (BEHAVIOR::CBehavior* b : car->Behaviors())
        if (BEHAVIOR::CDriverBehavior* d = b->HeldDriver())
            return d;
    return nullptr;
}

// Copies type, ammunition and reload time of each weapon, plus the type of the selected one.
// Without an inventory the blob stays as constructed, and without a selected weapon its current
// type is 0.
SInventoryBlob InventoryBlob(const CWeaponInventory* inventory)
{
    SInventoryBlob blob;
    if (!inventory)
        return blob;
    const SWeapon* current = inventory->GetCurrentWeapon();
    blob.current = current ? static_cast<std::uint8_t>(current->GetType()) : 0;
    for (const SWeapon& w : inventory->Weapons())
    {
        // At most 255 weapons are recorded; those behind them are left out.
        if (blob.weapons.size() == 255)
            break;
        blob.weapons.push_back({static_cast<std::uint8_t>(w.GetType()), w.GetAmmo(), w.GetReloadTimer()});
    }
    return blob;
}

// Gives the weapons one by one and selects the sender's current one at the end. Weapons already in
// the inventory are not removed first.
void ApplyInventory(const SInventoryBlob& blob, CWeaponInventory& inventory)
{
    for (const SWeaponEntry& w : blob.weapons)
    {
        // The type comes from the peer, so it is checked before GiveWeapon sees it. One unknown
        // weapon is skipped and the others are still applied.
        if (!SWeapon::IsKnownType(w.type) || !inventory.GiveWeapon(w.type))
        {
            Line("unknown weapon type " + std::to_string(w.type) + " skipped");
            continue;
        }
        // The values go to whichever weapon is current after GiveWeapon, so this step relies on
        // the weapon just given being the current one.
        if (SWeapon* current = inventory.GetCurrentWeapon())
        {
            // The ammunition ends up finite and not negative: -3 becomes 0, and so does a NaN or
            // an infinity.
            current->SetAmmo(std::isfinite(w.ammo) ? std::max(0.0f, w.ammo) : 0.0f);
            current->SetReloadTimer(std::isfinite(w.reload) ? w.reload : 0.0f);
        }
    }
    // Has to come after the loop, since giving weapons can change the selection. An unknown type
    // leaves the selection as the loop left it.
    if (SWeapon::IsKnownType(blob.current))
        inventory.SelectWeapon(blob.current);
}

// A bonus turret has its behaviour under one of two names; the fire-rate one is tried first. Null
// when the object has neither.
BEHAVIOR::CTurretBehavior* BonusTurret(CWorldObject* object)
{
    auto* b = dynamic_cast<BEHAVIOR::CBonusTurretBehavior*>(object->GetBehavior("FireRateBonusTurret"));
    return b ? b : dynamic_cast<BEHAVIOR::CBonusTurretBehavior*>(object->GetBehavior("NumShotsBonusTurret"));
}

// Finds the pad by the ending of the behaviour's name and then confirms the class, so a behaviour
// that merely shares the ending is passed over.
BEHAVIOR::CPowerupBehavior* Powerup(CWorldObject* object)
{
    for (BEHAVIOR::CBehavior* b : object->Behaviors())
    {
        const std::string& name = b->mName;
        const std::string suffix = "Powerup";
        // The length test must come first: for a name under seven characters the subtraction would
        // wrap round.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            if (auto* pad = dynamic_cast<BEHAVIOR::CPowerupBehavior*>(b))
                return pad;
    }
    return nullptr;
}

// Gives one share for each team in play, with zeros where the turret has none and any surplus
// dropped. The client's blob readers are handed the team count as well, so the list length has to
// match it.
std::vector<float> Alignment(const BEHAVIOR::CTurretBehavior* turret)
{
    std::vector<float> shares(static_cast<size_t>(BEHAVIOR::GetTeamCount()), 0.0f);
    const std::vector<float>& own = turret->GetAlignment();
    for (size_t t = 0; t < shares.size() && t < own.size(); ++t)
        shares[t] = own[t];
    return shares;
}

// A team flag from a peer: a team 0-7, anything else refused.
bool ValidTeam(std::uint8_t team)
{
    return team < BEHAVIOR::MaxTeams;
}

// Puts a turret into the state the host reported: shares, hit rate, team flag, registration and
// the behaviour that assigns its team. SetAlignment reports which team, if any, the shares put in
// charge, and the host's team byte fills in when it reports none.
void ApplyTurretAlignment(CWorldObject* object, BEHAVIOR::CTurretBehavior* turret, const std::vector<float>& shares,
                          float step, std::uint8_t team)
{
    int above = turret->SetAlignment(shares);
    // No share above one half does not make a turret neutral: a bonus
    // turret that starts in a team has no shares at all, and a turret that
    // several teams paint keeps its team below one half. The host's team
    // byte says which team holds it then.
    if (!BEHAVIOR::IsTeam(above) && BEHAVIOR::IsTeam(team))
        above = team;
    turret->SetHitRate(step);
    // A byte outside the valid teams leaves the flag as it was.
    if (ValidTeam(team))
        object->mFlags["Team"] = team;
    ID::CIDManager::Instance().RegisterID(object, ID::GetIDFromName(object->mName), ID::ID_TURRET);
    // Teams count from 0 but the behaviour names from 1, so team 2 adds "TurretAssignTeam3".
    object->AddBehavior(BEHAVIOR::IsTeam(above) ? "TurretAssignTeam" + std::to_string(above + 1)
                                                : std::string("TurretAssignTeamNeutral"));
}

// Reads three neighbouring float elements. GetFloat gives 0 for a wrong index, so a bad start
// yields zeros, which Finite accepts.
MATH::SVector3<float> Vector(const CNetMessage& m, int first)
{
    return {m.GetFloat(first), m.GetFloat(first + 1), m.GetFloat(first + 2)};
}

// The paint surface: the "Paint Map" object's first child, which the race
// level also keeps as its paint map.
GRAPHICS::COHeightMap* PaintSurface(CBaseObject* paintMap)
{
    // Accepts the surface itself as well as its parent, and gives null for a null pointer.
    if (auto* surface = dynamic_cast<GRAPHICS::COHeightMap*>(paintMap))
        return surface;
    return paintMap ? dynamic_cast<GRAPHICS::COHeightMap*>(paintMap->mChild) : nullptr;
}

// The paint surface's colours (four floats a vertex) and heights, in the
// vertex order the paint-map chunks carry them.
void FlattenPaint(const GRAPHICS::COHeightMap& map, std::vector<float>& colours, std::vector<float>& heights)
{
    // Vertices and colours are separate arrays, so the shorter one sets the count and neither is
    // read past its end.
    const size_t vertices = std::min(map.mVertices.size(), map.mColors.size());
    colours.resize(vertices * 4);
    heights.resize(vertices);
    for (size_t v = 0; v < vertices; ++v)
    {
        const MATH::SVector4<float>& c = map.mColors[v];
        // Four floats belong to each vertex: vertex 3 fills colours 12 to 15 and height 3.
        float* out = &colours[v * 4];
        out[0] = c.x;
        out[1] = c.y;
        out[2] = c.z;
        out[3] = c.w;
        heights[v] = map.mVertices[v].y;
    }
}

// Also used on colours, whose three parts are tested in the same way.
bool Finite(const MATH::SVector3<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}

// Fills the two tables from update name to function. A new kind of update needs its sender here,
// and its receiver both here and in the switch of ProcessWorldUpdate, which calls the receivers
// directly.
CNetUpdateRegistry::CNetUpdateRegistry()
{
    mSend = {{"RacerNetUpdate", &SendRacerNetUpdate},
             {"MainTurretNetUpdate", &SendMainTurretNetUpdate},
             {"BonusTurretNetUpdate", &SendBonusTurretNetUpdate},
             {"PaintNetUpdate", &SendPaintNetUpdate},
             {"HeightmapNetUpdate", &SendHeightmapNetUpdate},
             {"PowerupNetUpdate", &SendPowerupNetUpdate}};
    // The height map has no entry on this side: its chunks are taken by ReceivePaintMap in one go,
    // not object by object.
    mReceive = {{"RacerNetUpdate", &ReceiveRacerNetUpdate},
                {"MainTurretNetUpdate", &ReceiveMainTurretNetUpdate},
                {"BonusTurretNetUpdate", &ReceiveBonusTurretNetUpdate},
                {"PaintNetUpdate", &ReceivePaintNetUpdate},
                {"PowerupNetUpdate", &ReceivePowerupNetUpdate}};
}

// Null for an unknown name, so callers must test the result before calling it.
TSendWorldFN CNetUpdateRegistry::Send(const std::string& typeName) const
{
    auto it = mSend.find(typeName);
    return it == mSend.end() ? nullptr : it->second;
}

TReceiveWorldFN CNetUpdateRegistry::Receive(const std::string& typeName) const
{
    auto it = mReceive.find(typeName);
    return it == mReceive.end() ? nullptr : it->second;
}

// Built once at program start and constant after that, so lookups need no lock. Constructors of
// globals in other files should not rely on it being ready.
const CNetUpdateRegistry gNetUpdateRegistry;

TSendWorldFN GetSendWorldFN(const std::string& typeName)
{
    return gNetUpdateRegistry.Send(typeName);
}

TReceiveWorldFN GetReceiveWorldFN(const std::string& typeName)
{
    return gNetUpdateRegistry.Receive(typeName);
}

// ------------------------------------------------------------------ host

void SendWorldState()
{
    // Sends the level name and then the world blob with round time, team coverage and team
    // colours. A network node implies an object manager, since Node finds it there, so sManager
    // can be used below without another test.
    CNetwork* network = Node();
    if (!network)
        return;
    CNetMessage level(MSG_LEVEL_NAME);
    level.SetS32(0, 1);
    const TBytes name = LevelNameBytes(CObjectManager::sManager->CurrentLevelName());
    level.SetData(1, name.data(), static_cast<unsigned>(name.size()));
    network->SendMessage(level);

    SWorldBlob world;
    // Without a local player the round time goes as zeros.
    if (CWorldObject* local = ID::CIDManager::Instance().GetLocalPlayer())
    {
        world.minutes = Flag(local, "Minutes");
        world.seconds = Flag(local, "Seconds");
        world.milliseconds = Flag(local, "Milliseconds");
    }
    for (int t = 0; t < BEHAVIOR::GetTeamCount() && t < BEHAVIOR::MaxTeams; ++t)
    {
        // The blob holds unsigned counts; a negative one would turn into a huge number, so it is
        // raised to 0.
        world.cells.push_back(static_cast<std::uint32_t>(std::max(0, BEHAVIOR::gTeamCoverage.GetCount(t))));
        const BEHAVIOR::TColor c = BEHAVIOR::GetTeamColor(t);
        // Three floats for each count pushed above. ProcessWorldUpdate takes the number of teams
        // from the counts and finds team t's colour at t * 3.
        world.colours.insert(world.colours.end(), {c.x, c.y, c.z});
    }
    const TBytes blob = WriteWorldBlob(world);
    CNetMessage update(MSG_NET_UPDATE);
    update.SetS32(0, WorldStateId);
    update.SetData(1, blob.data(), static_cast<unsigned>(blob.size()));
    network->SendMessage(update);
}

// Describes an object well enough for ReceiveWorldObject to build it again: names of its physics
// and graphics templates, behaviour ids, kind, position and velocity. The element numbers here and
// there must agree.
void SendWorldObjectHeader(CWorldObject* object, char kind)
{
    CNetwork* network = Node();
    if (!network || !object)
        return;
    CNetMessage header(MSG_WORLD_OBJECT);
    header.SetString(0, object->mName);
    std::string physics;
    // The body is reached through three pointers that may each be null. An empty name tells the
    // client to build the object without physics.
    if (object->mPhysicsObject && object->mPhysicsObject->mBody && object->mPhysicsObject->mBody->mTemplate)
        physics = object->mPhysicsObject->mBody->mTemplate->mName;
    header.SetString(1, physics);
    // An object without a child sends an empty graphics name.
    header.SetString(2, object->mChild ? object->mChild->mName : std::string());
    TBytes ids;
    PLATFORM::CByteWriter out(ids);
    // Behaviours marked as removed are not sent. Each id takes two bytes and the list stops at
    // 254, which is 127 ids, so the 255-byte string limit cannot cut an id in half.
    for (BEHAVIOR::CBehavior* b : object->Behaviors())
        if (!b->mRemoved && ids.size() + 2 <= 254)
            out.U16BE(BEHAVIOR::GetBehaviorID(b->mName));
    header.SetData(3, ids.data(), static_cast<unsigned>(ids.size()));
    header.SetS8(4, kind);
    const float values[6] = {object->mPosition.x, object->mPosition.y, object->mPosition.z,
                             object->mVelocity.x, object->mVelocity.y, object->mVelocity.z};
    // Elements 5 to 7 hold the position and 8 to 10 the velocity. Elements 11 and 12 of this type
    // keep the zeros of a new message.
    for (int i = 0; i < 6; ++i)
        header.SetFloat(5 + i, values[i]);
    network->SendMessage(header);
}

// Gathers the car's flags, its kind of player and, through its driver, weapons and effects. A car
// without a driver is still sent, with both lists empty.
void SendRacerNetUpdate(CWorldObject* car)
{
    SRacerBlob blob;
    blob.team = FlagByte(Flag(car, "Team"));
    blob.baseAccel = Flag(car, "BaseAccel");
    blob.autoRighting = FlagByte(Flag(car, "AutoRighting"));
    ID::CIDManager& ids = ID::CIDManager::Instance();
    const std::uint32_t id = ID::GetIDFromName(car->mName);
    // The tests run in order: a car known as an AI player is sent as one even if it is also the
    // local player, and a car that is neither goes as a network player.
    blob.playerKind = ids.IsAIPlayer(id)      ? BLOB_AI_PLAYER
                      : ids.IsLocalPlayer(id) ? BLOB_LOCAL_PLAYER
                                              : BLOB_NETWORK_PLAYER;
    if (BEHAVIOR::CDriverBehavior* driver = Driver(car))
    {
        blob.inventory = InventoryBlob(driver->GetWeaponInventory());
        if (const BEHAVIOR::CEffectList* effects = driver->GetEffectList())
            for (const BEHAVIOR::CPowerupEffect* e : effects->Effects())
                if (blob.effects.size() < 255)
                    blob.effects.push_back({static_cast<std::uint8_t>(e->GetType()), e->GetTimeLeft(),
                                            e->GetStrength(), e->IsPositive()});
    }
    SendBlob(car, WORLD_KIND_RACER, WriteRacerBlob(blob));
}

// An object without the turret behaviour still sends its header, team and an otherwise default
// blob, so the client gets the object either way.
void SendMainTurretNetUpdate(CWorldObject* object)
{
    auto* turret = dynamic_cast<BEHAVIOR::CMainTurretBehavior*>(object->GetBehavior("MainTurret"));
    SMainTurretBlob blob;
    if (turret)
    {
        blob.inventory = InventoryBlob(&turret->GetWeaponInventory());
        blob.alignment = Alignment(turret);
        blob.alignmentStep = turret->GetHitRate();
    }
    blob.team = FlagByte(Flag(object, "Team"));
    SendBlob(object, WORLD_KIND_MAIN_TURRET, WriteMainTurretBlob(blob));
}

void SendBonusTurretNetUpdate(CWorldObject* object)
{
    // BonusTurret returns the base class, so the cast back is needed to reach GetKind.
    auto* turret = dynamic_cast<BEHAVIOR::CBonusTurretBehavior*>(BonusTurret(object));
    SBonusTurretBlob blob;
    if (turret)
    {
        blob.bonusKind = static_cast<std::uint32_t>(turret->GetKind());
        blob.alignment = Alignment(turret);
        blob.alignmentStep = turret->GetHitRate();
    }
    blob.team = FlagByte(Flag(object, "Team"));
    SendBlob(object, WORLD_KIND_BONUS_TURRET, WriteBonusTurretBlob(blob));
}

void SendPaintNetUpdate(CWorldObject* object)
{
    // The team is the whole state of a paint object; position and velocity already travel in the
    // header.
    SendBlob(object, WORLD_KIND_PAINT, WritePaintBlob(FlagByte(Flag(object, "Team"))));
}

void SendPowerupNetUpdate(CWorldObject* object)
{
    SPowerupBlob blob;
    // Without a power-up behaviour the blob goes out with its default values.
    if (BEHAVIOR::CPowerupBehavior* pad = Powerup(object))
    {
        blob.available = pad->IsAvailable();
        blob.respawnTimer = static_cast<float>(pad->GetRespawnTimer());
    }
    SendBlob(object, WORLD_KIND_POWERUP, WritePowerupBlob(blob));
}

// Sends the painted surface as a chunk count followed by the chunks, with no object header, since
// the client already has a map of its own to paint on.
void SendHeightmapNetUpdate(CWorldObject* object)
{
    CNetwork* network = Node();
    GRAPHICS::COHeightMap* map = PaintSurface(object);
    // Other height maps are ignored: the messages carry the fixed PaintMapId, so two surfaces
    // would be mixed up on the client.
    if (!network || !map || object->mName != "Paint Map")
        return;
    std::vector<float> colours, heights;
    FlattenPaint(*map, colours, heights);
    const std::vector<SPaintChunk> chunks = BuildPaintChunks(colours, heights);
    CNetMessage count(MSG_PAINT_CHUNK_COUNT);
    count.SetS32(0, PaintMapId);
    // Sent ahead of the chunks and handed to CPaintMapReceiver on the client together with those
    // that arrived.
    count.SetS16(1, static_cast<std::int16_t>(chunks.size()));
    network->SendMessage(count);
    for (const SPaintChunk& chunk : chunks)
    {
        CNetMessage m(MSG_PAINT_CHUNK);
        m.SetS32(0, PaintMapId);
        m.SetS8(1, static_cast<std::int8_t>(chunk.pass));
        m.SetS16(2, static_cast<std::int16_t>(chunk.index));
        m.SetData(3, chunk.bytes.data(), static_cast<unsigned>(chunk.bytes.size()));
        network->SendMessage(m);
    }
}

// ---------------------------------------------------------------- client

CWorldObject* ReceiveWorldObject(const CNetMessage& m, char& kind)
{
    // Set before the first check, so the caller has the kind even when null is returned. The
    // checks all come before the object is created, and a refused header therefore leaves nothing
    // behind in the world.
    kind = static_cast<char>(m.GetS8(4));
    const std::string name = m.Element(0);
    const std::string physics = m.Element(1);
    const std::string graphics = m.Element(2);
    unsigned length = 0;
    const unsigned char* idBytes = m.GetData(3, &length);
    std::vector<BEHAVIOR::CBehavior*> prototypes;
    PLATFORM::CByteReader ids(idBytes, idBytes ? length : 0);
    // Reads the ids in pairs of bytes; a single byte left at the end is ignored.
    while (ids.Remaining() >= 2)
    {
        const std::uint16_t id = ids.U16BE();
        // One unknown id refuses the whole object, as it would otherwise lack part of its
        // behaviour. The prototypes are just collected here and cloned once the object exists.
        BEHAVIOR::CBehavior* prototype = BEHAVIOR::GetBehaviorByID(id);
        if (!prototype)
        {
            Line("world object \"" + name + "\" names unknown behaviour id " + std::to_string(id) + "; skipped");
            return nullptr;
        }
        prototypes.push_back(prototype);
    }
    CBaseObject* world = MANAGER::CurrentLevel() ? MANAGER::CurrentLevel()->mGameWorld : nullptr;
    if (!world)
    {
        Line("no game world for world object \"" + name + "\"; skipped");
        return nullptr;
    }
    CBaseObject* root = CORE::TemplateRoot();
    // An empty name is allowed and means no graphics. Any other must be found under the template
    // root before SetGraphicsObject is called with it.
    if (!graphics.empty() && (!root || !root->FindChild(graphics)))
    {
        Line("world object \"" + name + "\" names unknown template \"" + graphics + "\"; skipped");
        return nullptr;
    }
    const MATH::SVector3<float> position = Vector(m, 5);
    const MATH::SVector3<float> velocity = Vector(m, 8);
    // The name is needed because the object's id is derived from it. A NaN or infinite position or
    // velocity would spread into whatever is computed from it.
    if (name.empty() || !Finite(position) || !Finite(velocity))
    {
        Line("world object \"" + name + "\" without a name or a usable position; skipped");
        return nullptr;
    }
    auto* object = new CWorldObject(name, position);
    if (!physics.empty())
        object->SetPhysicsObject(physics);
    if (!graphics.empty())
        object->SetGraphicsObject(graphics);
    object->mVelocity = velocity;
    // The prototypes are shared, so each object gets clones of its own.
    for (BEHAVIOR::CBehavior* prototype : prototypes)
        object->AddBehavior(prototype->Clone());
    // Linked last, when physics, graphics and behaviours are in place.
    world->LinkNewChildren(object);
    return object;
}

// Applies team, flags, weapons and effects to a rebuilt car. As in the other receivers, a missing
// blob counts as success and leaves the car as its header made it; false means a blob came but
// cannot be used, and ProcessWorldUpdate stops there.
bool ReceiveRacerNetUpdate(CWorldObject* car)
{
    TBytes bytes;
    if (!TakeBlob(IdOf(car), bytes))
        return true;
    SRacerBlob blob;
    // These values are checked before the car is touched: the team ends up in a behaviour name and
    // the player kind is passed to RegisterID.
    if (!ReadRacerBlob(bytes, blob) || !ValidTeam(blob.team) || blob.playerKind > BLOB_LOCAL_PLAYER)
    {
        Line("malformed racer update for \"" + car->mName + "\"; the snapshot is refused");
        return false;
    }
    car->mFlags["Team"] = blob.team;
    // An unusable number does not refuse the update; the car keeps the value it has.
    if (std::isfinite(blob.baseAccel))
        car->mFlags["BaseAccel"] = blob.baseAccel;
    car->mFlags["AutoRighting"] = blob.autoRighting;
    if (BEHAVIOR::CDriverBehavior* driver = Driver(car))
    {
        if (CWeaponInventory* inventory = driver->GetWeaponInventory())
            ApplyInventory(blob.inventory, *inventory);
        if (BEHAVIOR::CEffectList* effects = driver->GetEffectList())
            for (const SEffectEntry& e : blob.effects)
            {
                // AddEffect creates the effect with its own settings. Time left and strength then
                // replace them where the host's numbers are finite.
                BEHAVIOR::CPowerupEffect* effect = effects->AddEffect(e.type, e.positive);
                if (!effect)
                {
                    Line("unknown effect type " + std::to_string(e.type) + " skipped");
                    continue;
                }
                if (std::isfinite(e.timeLeft))
                    effect->SetTimeLeft(e.timeLeft);
                if (std::isfinite(e.strength))
                    effect->SetStrength(e.strength);
            }
    }
    if (!ID::CIDManager::Instance().RegisterID(car, ID::GetIDFromName(car->mName), blob.playerKind))
        Line("id of \"" + car->mName + "\"; the snapshot is refused");
    // Names count teams from 1, so team 0 adds "PlayerAssignTeam1".
    car->AddBehavior("PlayerAssignTeam" + std::to_string(blob.team + 1));
    return true;
}

bool ReceiveMainTurretNetUpdate(CWorldObject* object)
{
    auto* turret = dynamic_cast<BEHAVIOR::CMainTurretBehavior*>(object->GetBehavior("MainTurret"));
    TBytes bytes;
    if (!turret || !TakeBlob(IdOf(object), bytes))
        return true;
    SMainTurretBlob blob;
    // The reader is given the client's team count, which ProcessWorldUpdate has set from the same
    // snapshot by now.
    if (!ReadMainTurretBlob(bytes, BEHAVIOR::GetTeamCount(), blob))
    {
        Line("malformed turret update for \"" + object->mName + "\"; the snapshot is refused");
        return false;
    }
    // Runs after the whole blob was read successfully, so a malformed one changes neither weapons
    // nor team.
    ApplyInventory(blob.inventory, turret->GetWeaponInventory());
    ApplyTurretAlignment(object, turret, blob.alignment, blob.alignmentStep, blob.team);
    return true;
}

bool ReceiveBonusTurretNetUpdate(CWorldObject* object)
{
    auto* turret = dynamic_cast<BEHAVIOR::CBonusTurretBehavior*>(BonusTurret(object));
    TBytes bytes;
    if (!turret || !TakeBlob(IdOf(object), bytes))
        return true;
    SBonusTurretBlob blob;
    // Kinds 0 and 1 are accepted; a larger number is treated like a malformed blob before SetKind
    // can see it.
    if (!ReadBonusTurretBlob(bytes, BEHAVIOR::GetTeamCount(), blob) || blob.bonusKind > 1)
    {
        Line("malformed turret update for \"" + object->mName + "\"; the snapshot is refused");
        return false;
    }
    turret->SetKind(static_cast<int>(blob.bonusKind));
    ApplyTurretAlignment(object, turret, blob.alignment, blob.alignmentStep, blob.team);
    return true;
}

// Sets the team flag and registers the object under the id of its name, once its blob has been
// read.
bool ReceivePaintNetUpdate(CWorldObject* object)
{
    TBytes bytes;
    std::uint8_t team = 0;
    if (!TakeBlob(IdOf(object), bytes))
        return true;
    if (!ReadPaintBlob(bytes, team))
    {
        Line("malformed paint update for \"" + object->mName + "\"; the snapshot is refused");
        return false;
    }
    object->mFlags["Team"] = team;
    ID::CIDManager::Instance().RegisterID(object, ID::GetIDFromName(object->mName), ID::ID_OTHER);
    return true;
}

bool ReceivePowerupNetUpdate(CWorldObject* object)
{
    BEHAVIOR::CPowerupBehavior* pad = Powerup(object);
    TBytes bytes;
    if (!pad || !TakeBlob(IdOf(object), bytes))
        return true;
    SPowerupBlob blob;
    if (!ReadPowerupBlob(bytes, blob))
    {
        Line("malformed power-up update for \"" + object->mName + "\"; the snapshot is refused");
        return false;
    }
    // Availability is taken over as sent, while a timer that is not finite leaves the pad's own in
    // place.
    pad->SetAvailable(blob.available);
    if (std::isfinite(blob.respawnTimer))
        pad->SetRespawnTimer(blob.respawnTimer);
    ID::CIDManager::Instance().RegisterID(object, ID::GetIDFromName(object->mName), ID::ID_OTHER);
    return true;
}

// Collects the chunks, lays them over a flat copy of the current map and writes the result back.
// The work is done on the copy, so a transfer that CPaintMapReceiver refuses leaves the map
// untouched.
void ReceivePaintMap(CBaseObject* paintMap)
{
    CNetwork* network = Node();
    if (!network)
        return;
    CNetMessage m;
    // -1 stands for "no count arrived". If several are waiting, the last one taken counts.
    int count = -1;
    while (network->ReceiveMessage(PaintMapId, m, MSG_PAINT_CHUNK_COUNT))
        count = m.GetS16(1);
    std::vector<SPaintChunk> chunks;
    // The chunks are taken before the map is looked up, so none stay in the queue when there is no
    // map.
    while (network->ReceiveMessage(PaintMapId, m, MSG_PAINT_CHUNK))
    {
        SPaintChunk chunk;
        chunk.pass = m.GetS8(1);
        chunk.index = m.GetS16(2);
        unsigned length = 0;
        if (const unsigned char* bytes = m.GetData(3, &length))
            chunk.bytes.assign(bytes, bytes + length);
        chunks.push_back(std::move(chunk));
    }
    GRAPHICS::COHeightMap* map = PaintSurface(paintMap);
    if (!map)
    {
        if (!chunks.empty())
            Line("no paint map; its chunks are skipped");
        return;
    }
    // Neither a count nor a chunk means that no paint was sent, which is no error.
    if (count < 0 && chunks.empty())
        return;
    const size_t vertices = std::min(map->mVertices.size(), map->mColors.size());
    std::vector<float> colours, heights;
    // Starts from the map's present colours and heights, which Apply receives and changes in
    // place.
    FlattenPaint(*map, colours, heights);
    std::string error;
    const bool applied = CPaintMapReceiver(vertices).Apply(count, std::move(chunks), colours, heights, error);
    // Logged apart from the result, so a message is shown whether or not the paint was applied.
    if (!error.empty())
        Line(error);
    if (!applied)
        return;
    // Through the map's writers, so the vertices that changed are logged
    // for the terrain and the minimap.
    const size_t row = static_cast<size_t>(std::max(map->mSegmentsZ + 1, 1));
    // Turns the flat index back into row and column: with mSegmentsZ 4 a row has 5 vertices, and
    // vertex 13 is i = 2, k = 3. The lower bound of 1 on the row keeps the division from being by
    // zero.
    for (size_t v = 0; v < vertices; ++v)
    {
        const int i = static_cast<int>(v / row), k = static_cast<int>(v % row);
        map->SetVertexColor(i, k, {colours[v * 4], colours[v * 4 + 1], colours[v * 4 + 2], colours[v * 4 + 3]});
        map->SetVertexHeight(i, k, heights[v]);
    }
}

// Applies a received snapshot on the client. False without a client connection, without a readable
// world blob, or once an object's blob is malformed; what was applied up to then is not undone
// here. Objects whose header is refused are skipped and do not make it fail.
bool ProcessWorldUpdate()
{
    CNetwork* network = Node();
    if (!network || !network->Connected() || network->Server())
        return false;
    TBytes bytes;
    SWorldBlob world;
    if (!TakeBlob(WorldStateId, bytes) || !ReadWorldBlob(bytes, world))
        return false;
    const int teams = static_cast<int>(world.cells.size());
    for (int t = 0; t < teams; ++t)
    {
        BEHAVIOR::TColor c{world.colours[t * 3], world.colours[t * 3 + 1], world.colours[t * 3 + 2]};
        // Tested before the clamp, because a NaN fails the clamp's comparisons and would pass
        // through it unchanged.
        if (!Finite(c))
            c = BEHAVIOR::NeutralColor;
        c = {std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), std::clamp(c.z, 0.0f, 1.0f)};
        BEHAVIOR::SetTeamColor(c, t);
    }
    // Must be set before the object loop, since the turret receivers pass this count to their blob
    // readers.
    BEHAVIOR::SetTeamCount(teams);
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    // A team cannot have painted more vertices than the client's map has.
    const GRAPHICS::COHeightMap* surface = PaintSurface(level ? level->mPaintMap : nullptr);
    // With a map of 1000 vertices a count of 5000 becomes 1000. Without a map the limit is the
    // largest signed 32-bit value, so the cast to int below cannot turn negative.
    const std::uint32_t cellLimit = surface ? static_cast<std::uint32_t>(surface->mVertices.size()) : 0x7FFFFFFFu;
    for (int t = 0; t < teams; ++t)
        BEHAVIOR::gTeamCoverage.SetCount(t, static_cast<int>(std::min(world.cells[t], cellLimit)));

    ReceivePaintMap(level ? level->mPaintMap : nullptr);

    // The host's round went on while the snapshot was on its way (the paint
    // map alone is a few hundred packets, one a flush): the client's clock
    // starts as far on, or its round would end that much after the host's.
    BEHAVIOR::SRoundClock clock{world.minutes, world.seconds, world.milliseconds};
    // Done ahead of the object loop, which copies the adjusted time into the cars.
    BEHAVIOR::CountDownFor(clock, network->SnapshotAge(), TIMER::CGameTimer::MAX_FRAME_TIME);

    CNetMessage header;
    // Each header is followed through to the end, blob included, before the next is taken.
    while (network->ReceiveMessage(WorldStateId, header, MSG_WORLD_OBJECT))
    {
        char kind = 0;
        CWorldObject* object = ReceiveWorldObject(header, kind);
        if (!object)
        {
            // Its blob would otherwise wait for an object that never comes.
            TBytes dropped;
            // The object does not exist, so the id is worked out from the name in the header.
            TakeBlob(ID::GetIDFromName(header.Element(0)), dropped);
            continue;
        }
        bool applied = true;
        switch (kind)
        {
        case WORLD_KIND_RACER:
            applied = ReceiveRacerNetUpdate(object);
            // The round time is kept in flags on the cars, the same three that SendWorldState
            // reads from the host's local player.
            object->mFlags["Minutes"] = clock.minutes;
            object->mFlags["Seconds"] = clock.seconds;
            object->mFlags["Milliseconds"] = clock.milliseconds;
            break;
        case WORLD_KIND_MAIN_TURRET:
            applied = ReceiveMainTurretNetUpdate(object);
            break;
        case WORLD_KIND_BONUS_TURRET:
            applied = ReceiveBonusTurretNetUpdate(object);
            break;
        case WORLD_KIND_PAINT:
            applied = ReceivePaintNetUpdate(object);
            break;
        case WORLD_KIND_POWERUP:
            applied = ReceivePowerupNetUpdate(object);
            break;
        // An object of another kind stays in the world as its header built it.
        default:
            break;
        }
        // Gives up at the first malformed blob; the remaining headers are not read and no local
        // player is assigned.
        if (!applied)
            return false;
    }

    ID::CIDManager& ids = ID::CIDManager::Instance();
    // Looks for the message that tells this client which car is its own. It runs after the object
    // loop because the cars are registered there, and each registered player's id is tried.
    for (int i = 0; i < ids.GetPlayerCount(); ++i)
    {
        CWorldObject* player = ids.GetPlayerByIndex(i);
        CNetMessage assign;
        // Ids in the upper half travel as negative integers, and the cast restores them: -1
        // becomes 4294967295.
        if (player && network->ReceiveMessage(IdOf(player), assign, MSG_PLAYER_ASSIGNMENT))
            ids.SetLocalPlayer(static_cast<std::uint32_t>(assign.GetS32(0)));
    }
    return true;
}

// Hands the network engine the two functions it needs for snapshots: one that sends the world on
// the host and one that applies it on the client. The lambdas capture nothing, so they can be kept
// for as long as the program runs.
void InstallWorldUpdates()
{
    CNetwork::SSnapshotHooks hooks;
    hooks.send = [] {
        // Outside a race (the menus) there is no world to send: the client
        // waits in the session until the host starts one.
        MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
        // The null test alone would not do: the menu level is a kind of race level and has to be
        // told apart by its class.
        if (!level || dynamic_cast<MANAGER::CMenuLevel*>(level))
            return;
        // Sends the level name and the world blob ahead of the objects' own updates.
        SendWorldState();
        if (auto* world = MANAGER::GameWorld<GRAPHICS::CGameWorld>())
            world->SendWorldUpdates();
    };
    hooks.apply = [] { return ProcessWorldUpdate(); };
    CNetwork::SetSnapshotHooks(hooks);
}
}
