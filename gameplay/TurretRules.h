#pragma once
// The turret rules as functions of plain state, so a test can check them
// without a level, a window or a network: per-team alignment and the side
// switch, the bonus-turret counts and what they do to a main turret's gun,
// the lob speed for a target, and the heading a main turret turns by.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "gameplay/Teams.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace BEHAVIOR
{
// Alignment added to the hitting team by one paint hit, and by a switch.
constexpr float TURRET_HIT_RATE = 0.02f;
constexpr float TURRET_SWITCH_BOOST = 0.1f;
// A team whose share passes this takes a turret that no team holds.
constexpr float TURRET_SWITCH_SHARE = 0.5f;
// Shots a turret sprays around itself when it changes sides.
constexpr int TURRET_SWITCH_BURST = 20;

// Bonus kinds of the bonus turrets.
enum TTurretBonus : int
{
    BONUS_FIRE_RATE = 0,
    BONUS_SHOTS = 1,
};

// Whether a team value (from a shot's flag or a message) names a team slot.
bool IsTeamIndex(int team);

// Each team's share of one turret, 0 to 1.
class CTurretAlignment
{
public:
    CTurretAlignment() { Reset(); }

    void Reset();
    // Every share shrinks by the fraction `amount`; the team's share (when
    // the team is in play) then grows by `amount`, and once above 1 the team
    // holds the turret alone.
    void Add(int team, float amount, int teamCount);
    // The team alone holds the turret (none does for a team not in play).
    void SetTeam(int team, int teamCount);
    // Takes shares from a peer (entries beyond MaxTeams are dropped, missing
    // ones are 0); returns the team above TURRET_SWITCH_SHARE, or MaxTeams.
    int Set(const std::vector<float>& shares);
    // Whether shares from outside can be a turret's: each finite and 0 to 1,
    // together at most 1 (with the slack that repeated hits leave by rounding).
    static bool IsValid(const std::vector<float>& shares);
    float Share(int team) const;
    const std::vector<float>& Shares() const { return mShares; }

    // Whether a hit by `team` makes a turret held by `current` change to it:
    // the team passes the switch share, or outweighs the holding team.
    bool SwitchesTo(int team, int current) const;

private:
    std::vector<float> mShares;
};

// Per team: bonus kind to the number of bonus turrets of that kind it holds.
class CTurretBonusTable
{
public:
    CTurretBonusTable() { Reset(); }

    void Reset();
    // A team starts holding one bonus turret of that kind (no team: nothing).
    void Add(int team, int kind);
    // One bonus of that kind moves between teams; a count never goes below 0.
    void Move(int fromTeam, int toTeam, int kind);
    int Count(int team, int kind) const;

private:
    std::vector<std::map<int, int>> mCounts;
};

// The main turret's gun with its team's bonuses applied to the gun's own
// reload time and shots.
struct STurretGun
{
    float reloadTime;
    int shots;
};
STurretGun TurretGunWithBonuses(const CTurretBonusTable& table, int team, float baseReloadTime, int baseShots);

// The speed a main turret throws its 45-degree shot at to reach a point `dy`
// above it and `horizontal` away; none when the formula has no answer (a
// point straight below or level with the turret).
std::optional<float> TurretLaunchSpeed(float dy, float horizontal);

// Heading (radians, 0 to 2 pi) of a direction about the y axis, measured
// from +z: the turret's yaw measure.
float HeadingOf(const MATH::SVector3<float>& direction);
// The orientation that faces heading h; HeadingOf its forward axis gives h.
MATH::SMatrix16 OrientationFromHeading(float h);
// The forward axis (+z) of an orientation.
MATH::SVector3<float> ForwardOf(const MATH::SMatrix16& orientation);

// One frame of a main turret's turn towards a target heading: aligned when
// within two degrees (or when there is no direction to face), else one
// degree on in `direction`.
struct STurnStep
{
    bool aligned;
    float heading;
};
STurnStep TurnStep(float heading, const MATH::SVector3<float>& toTarget, float direction);
// +1 or -1: the way to turn from `heading` to `aimHeading` (+1 when equal).
float TurnDirection(float aimHeading, float heading);

// A point on the ground within 500 units of the turret, from two random
// numbers in [-1, 1): the angle and the signed distance. `groundHeight`
// answers the ground's height (in the map's own frame) at a point given
// relative to the map's origin; the result is in world coordinates.
template <class THeight>
MATH::SVector3<float> RandomGroundPoint(const MATH::SVector3<float>& turret, const MATH::SVector3<float>& mapOrigin,
                                        float randomAngle, float randomDistance, THeight groundHeight)
{
    constexpr float TWO_PI = 6.2831853f;
    const float angle = randomAngle * TWO_PI;
    const float distance = randomDistance * 500.0f;
    const float x = turret.x + distance * std::cos(angle);
    const float z = turret.z + distance * std::sin(angle);
    const float y = groundHeight(x - mapOrigin.x, z - mapOrigin.z) + mapOrigin.y;
    return MATH::SVector3<float>(x, y, z);
}
}
