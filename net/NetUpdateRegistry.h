#pragma once
// The join snapshot's world content: the registry of net-update type names
// (named in the world objects' blocks) and the send and receive functions
// behind them, the world state and the paint map, and the client's
// dispatcher that applies a received snapshot. Main thread only.
#include <map>
#include <string>

class CBaseObject;
class CWorldObject;

namespace NETWORK
{
class CNetMessage;

using TSendWorldFN = void (*)(CWorldObject*);
using TReceiveWorldFN = bool (*)(CWorldObject*);

// Kind bytes of message 6 (4 is never sent).
enum TWorldObjectKind : char
{
    WORLD_KIND_RACER = 0,
    WORLD_KIND_MAIN_TURRET = 1,
    WORLD_KIND_BONUS_TURRET = 2,
    WORLD_KIND_PAINT = 3,
    WORLD_KIND_POWERUP = 5,
};

// Object ids of the snapshot's own messages.
constexpr int WorldStateId = 2;
constexpr int PaintMapId = 3;

class CNetUpdateRegistry
{
public:
    CNetUpdateRegistry();
    TSendWorldFN Send(const std::string& typeName) const;
    TReceiveWorldFN Receive(const std::string& typeName) const;

private:
    std::map<std::string, TSendWorldFN> mSend;
    std::map<std::string, TReceiveWorldFN> mReceive;
};

extern const CNetUpdateRegistry gNetUpdateRegistry;

TSendWorldFN GetSendWorldFN(const std::string& typeName);
TReceiveWorldFN GetReceiveWorldFN(const std::string& typeName);

void SendWorldState();
void SendWorldObjectHeader(CWorldObject* object, char kind);
void SendRacerNetUpdate(CWorldObject* object);
void SendMainTurretNetUpdate(CWorldObject* object);
void SendBonusTurretNetUpdate(CWorldObject* object);
void SendPaintNetUpdate(CWorldObject* object);
void SendPowerupNetUpdate(CWorldObject* object);
void SendHeightmapNetUpdate(CWorldObject* object);

// Applies the snapshot; false when there is none or it holds values this
// client refuses (the round clock, the teams, a blob).
bool ProcessWorldUpdate();
// Null (and a line) when the message names a behaviour id, a template or a
// game world that this client does not have.
CWorldObject* ReceiveWorldObject(const CNetMessage& message6, char& kind);
void ReceivePaintMap(CBaseObject* paintMap);
// Each applies the object's blob; an object whose blob has not come stays as
// made. False (and a line) when the blob came but holds values this client
// refuses: the host's world cannot be rebuilt, and the snapshot fails.
bool ReceiveRacerNetUpdate(CWorldObject* object);
bool ReceiveMainTurretNetUpdate(CWorldObject* object);
bool ReceiveBonusTurretNetUpdate(CWorldObject* object);
bool ReceivePaintNetUpdate(CWorldObject* object);
bool ReceivePowerupNetUpdate(CWorldObject* object);

// Installs the send and apply steps as the network node's snapshot hooks.
void InstallWorldUpdates();
}
