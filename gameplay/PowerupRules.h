#pragma once
// The power-up pad rules as functions of plain state: what each pad kind
// hands out and how long it stays away, which contact takes a pad, and the
// respawn clock driven by the frame time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace BEHAVIOR
{
// Effect types the pads hand out (the effect list's types).
enum TPadEffect : int
{
    PAD_EFFECT_NONE = 4,
    PAD_EFFECT_SHOTGUN = 5,
    PAD_EFFECT_RAIN = 6,
    PAD_EFFECT_FLARE = 7,
    PAD_EFFECT_SPEED_BOOST = 8,
    PAD_EFFECT_FREE_AMMO = 9,
    PAD_EFFECT_UNLIMITED_PAINT = 10,
    PAD_EFFECT_UNKNOWN = 11,
};

struct SPadKind
{
    int effectType;
    float respawnTime; // seconds
};
// The effect and respawn time of a pad kind (0 refill, 2 speed boost,
// 3 shotgun, 4 rain, 5 flare, 7 unlimited paint; 1 and 6 have no key).
SPadKind PadKindOf(int kind);

// The first contact whose id is a player's takes the pad: the index into
// `contactIds`, or -1. Id 0 (an object without an id) is never a player.
template <class TIsPlayer>
int FirstPlayerContact(const std::vector<std::uint32_t>& contactIds, TIsPlayer isPlayer)
{
    for (std::size_t i = 0; i < contactIds.size(); ++i)
        if (contactIds[i] != 0 && isPlayer(contactIds[i]))
            return static_cast<int>(i);
    return -1;
}

// A pad's availability and the time it has been away.
class CPadState
{
public:
    explicit CPadState(float respawnTime) : mRespawnTime(respawnTime) {}

    bool IsAvailable() const { return mAvailable; }
    void SetAvailable(bool available) { mAvailable = available; }
    double TimeAway() const { return mTimeAway; }
    void SetTimeAway(double seconds) { mTimeAway = seconds; }
    float RespawnTime() const { return mRespawnTime; }

    // The pad is taken (or the host says it was).
    void Take() { mAvailable = false; }
    // One frame: a taken pad counts its time away and comes back once that
    // reaches the respawn time. True in the frame it comes back.
    bool Step(double dt);

private:
    float mRespawnTime;
    double mTimeAway = 0.0;
    bool mAvailable = true;
};
}
