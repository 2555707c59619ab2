/*
 * Keeps the one link that gameplay messages pass through and converts message elements, held as
 * doubles, to ids and integers. A sender fills a record with Add and hands it to SendGameMessage;
 * a receiver polls ReceiveGameMessage by object and type, then reads elements by index. The
 * session functions test the link for null themselves, so their callers need no check.
 */
#include "core/NetworkLink.h"

#include <cmath>
#include <limits>

namespace CORE
{
namespace
{
INetworkLink* sLink = nullptr;
}

bool IsGameMessageType(int type)
{
    switch (type)
    {
    case MSG_OBJECT_STATE:
    case MSG_CONTROLS:
    case MSG_TURRET_HEADING:
    case MSG_PROJECTILE:
    case MSG_REMOVE_SPLAT:
    case MSG_POWERUP_PICKUP:
    case MSG_PAINT_BURST:
    case MSG_TURRET_PAINT_HIT:
    case MSG_TURRET_TEAM:
    case MSG_AMMUNITION:
    case MSG_CURRENT_WEAPON:
    case MSG_PLAYER_ASSIGNMENT:
        return true;
    default:
        return false;
    }
}

bool SGameMessage::Add(double value)
{
    if (count >= MaxValues)
        return false;
    values[count++] = value;
    return true;
}

double SGameMessage::Value(int element) const
{
    return element >= 0 && element < count ? values[element] : 0.0;
}

std::uint32_t SGameMessage::Id(int element) const
{
    // Ids travel as signed 32-bit elements: a negative value is the upper
    // half of the id range.
    const double v = Value(element);
    // The signed cast comes first because converting a negative double straight to unsigned is
    // undefined: -1.0 becomes -1, then 4294967295. A fraction such as -1.5 falls through and gives
    // 0.
    if (v < 0.0 && v >= double(std::numeric_limits<std::int32_t>::min()) && v == std::floor(v))
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    if (!(v >= 0.0) || v > double(std::numeric_limits<std::uint32_t>::max()))
        return 0;
    return static_cast<std::uint32_t>(v);
}

int SGameMessage::Int(int element) const
{
    const double v = Value(element);
    // Casting NaN or a value beyond int is undefined, so those give 0; 2.9 gives 2.
    if (!std::isfinite(v) || v < double(std::numeric_limits<int>::min()) || v > double(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(v);
}

void SetNetworkLink(INetworkLink* link)
{
    sLink = link;
}

INetworkLink* NetworkLink()
{
    return sLink;
}

TNetworkRole NetworkRole()
{
    return sLink ? sLink->Role() : TNetworkRole::Offline;
}

int NetworkSessionState()
{
    return sLink ? sLink->SessionState() : -1;
}

void SendGameMessage(const SGameMessage& message)
{
    if (sLink)
        sLink->Send(message);
}

bool ReceiveGameMessage(std::uint32_t objectId, int type, SGameMessage& out)
{
    return sLink && sLink->Receive(objectId, type, out);
}
}
