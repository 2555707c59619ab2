#pragma once
// The numbers of the game's network messages, one name each, shared by the
// gameplay code (which sends and takes the game's own messages through
// core/NetworkLink.h) and the network folder (which also speaks the session
// messages). The numbers are on the wire: peers of every build agree on them.
namespace CORE
{
enum TMessageType : int
{
    MSG_OBJECT_STATE = 0,
    MSG_SERVER_INFO = 1,
    MSG_CONTROLS = 2,
    MSG_TURRET_HEADING = 3,
    MSG_PROJECTILE = 4,
    MSG_REMOVE_SPLAT = 5,
    MSG_WORLD_OBJECT = 6,
    MSG_NET_UPDATE = 7,
    MSG_LEVEL_NAME = 8,
    MSG_PAINT_CHUNK_COUNT = 9,
    MSG_PAINT_CHUNK = 10,
    MSG_POWERUP_PICKUP = 14,
    MSG_PAINT_BURST = 15,
    MSG_TURRET_PAINT_HIT = 17,
    MSG_TURRET_TEAM = 18,
    MSG_AMMUNITION = 19,
    MSG_CURRENT_WEAPON = 20,
    MSG_PLAYER_ASSIGNMENT = 21,
    MSG_CHAT = 22,
    MSG_SNAPSHOT_BEGIN = 23,
    MSG_SNAPSHOT_END = 24,
    MSG_SNAPSHOT_APPLIED = 25,
    MSG_RECEIVE_BUFFER = 26,
};
}
