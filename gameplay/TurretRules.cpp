#include "gameplay/TurretRules.h"

#include <algorithm>
#include <cmath>

namespace BEHAVIOR
{
namespace
{
constexpr float TWO_PI = 6.2831853f;
constexpr float ONE_DEGREE = 0.017453292f;
constexpr float ALIGNED_WITHIN = 0.034906585f; // two degrees
// Each fire-rate bonus cuts the reload time to this fraction; each shots
// bonus adds this many shots.
constexpr float FIRE_RATE_FACTOR = 0.67f;
constexpr int SHOTS_PER_BONUS = 3;
// The physics gravity's magnitude and the lob's fitted constants.
constexpr float GRAVITY = 200.0f;
constexpr float LOB_SLOPE = 0.71f;
}

bool IsTeamIndex(int team)
{
    return team >= 0 && team < MaxTeams;
}

void CTurretAlignment::Reset()
{
    mShares.assign(MaxTeams, 0.0f);
}

void CTurretAlignment::Add(int team, float amount, int teamCount)
{
    for (float& share : mShares)
        share *= 1.0f - amount;
    if (!IsTeamIndex(team) || team >= teamCount)
        return;
    float& share = mShares[static_cast<size_t>(team)];
    share += amount;
    if (share > 1.0f)
    {
        Reset();
        mShares[static_cast<size_t>(team)] = 1.0f;
    }
}

void CTurretAlignment::SetTeam(int team, int teamCount)
{
    Reset();
    if (IsTeamIndex(team) && team < teamCount)
        mShares[static_cast<size_t>(team)] = 1.0f;
}

int CTurretAlignment::Set(const std::vector<float>& shares)
{
    Reset();
    std::copy_n(shares.begin(), std::min<size_t>(shares.size(), MaxTeams), mShares.begin());
    for (int t = 0; t < MaxTeams; ++t)
        if (mShares[static_cast<size_t>(t)] > TURRET_SWITCH_SHARE)
            return t;
    return MaxTeams;
}

bool CTurretAlignment::IsValid(const std::vector<float>& shares)
{
    // Each hit scales the shares and adds to one: the sum only nears 1,
    // but float rounding may leave it a few millionths above.
    constexpr float SumSlack = 1e-3f;
    float sum = 0.0f;
    for (float share : shares)
    {
        if (!(share >= 0.0f && share <= 1.0f))
            return false;
        sum += share;
    }
    return sum <= 1.0f + SumSlack;
}

float CTurretAlignment::Share(int team) const
{
    return IsTeamIndex(team) ? mShares[static_cast<size_t>(team)] : 0.0f;
}

bool CTurretAlignment::SwitchesTo(int team, int current) const
{
    if (!IsTeamIndex(team) || team == current)
        return false;
    if (Share(team) > TURRET_SWITCH_SHARE)
        return true;
    return IsTeamIndex(current) && Share(team) > Share(current);
}

void CTurretBonusTable::Reset()
{
    mCounts.assign(MaxTeams, {});
    for (auto& counts : mCounts)
        counts = {{BONUS_FIRE_RATE, 0}, {BONUS_SHOTS, 0}};
}

void CTurretBonusTable::Add(int team, int kind)
{
    if (IsTeamIndex(team))
        ++mCounts[static_cast<size_t>(team)][kind];
}

void CTurretBonusTable::Move(int fromTeam, int toTeam, int kind)
{
    if (IsTeamIndex(fromTeam))
    {
        int& count = mCounts[static_cast<size_t>(fromTeam)][kind];
        count = std::max(0, count - 1);
    }
    Add(toTeam, kind);
}

int CTurretBonusTable::Count(int team, int kind) const
{
    if (!IsTeamIndex(team))
        return 0;
    const auto& counts = mCounts[static_cast<size_t>(team)];
    auto it = counts.find(kind);
    return it == counts.end() ? 0 : it->second;
}

STurretGun TurretGunWithBonuses(const CTurretBonusTable& table, int team, float baseReloadTime, int baseShots)
{
    STurretGun gun;
    gun.reloadTime = baseReloadTime * std::pow(FIRE_RATE_FACTOR, static_cast<float>(table.Count(team, BONUS_FIRE_RATE)));
    gun.shots = std::max(1, baseShots + SHOTS_PER_BONUS * table.Count(team, BONUS_SHOTS));
    return gun;
}

std::optional<float> TurretLaunchSpeed(float dy, float horizontal)
{
    const float a = LOB_SLOPE * dy;
    const float t = 0.991867f * (a + std::sqrt(a * a + GRAVITY * 1.0082f * horizontal));
    // Level with or below the turret and no distance away: t is 0 and the
    // correction term divides 0 by 0.
    if (!(t > 0.0f) || !std::isfinite(t))
        return std::nullopt;
    const float speed = t * (1.0f + 0.3f * horizontal / (LOB_SLOPE * t));
    if (!std::isfinite(speed))
        return std::nullopt;
    return speed;
}

float HeadingOf(const MATH::SVector3<float>& direction)
{
    const float angle = MATH::Angle(direction, MATH::SVector3<float>(0.0f, 0.0f, 1.0f));
    return direction.x < 0.0f ? TWO_PI - angle : angle;
}

MATH::SMatrix16 OrientationFromHeading(float h)
{
    // Columns: x axis (cos h, 0, -sin h), y axis up, forward (sin h, 0, cos h).
    // The forward axis leans to +x for headings below pi, the side HeadingOf
    // reads as h itself, so a heading set here reads back unchanged.
    const float c = std::cos(h);
    const float s = std::sin(h);
    MATH::SMatrix16 r;
    r.At(0, 0) = c;
    r.At(1, 0) = 0.0f;
    r.At(2, 0) = -s;
    r.At(0, 2) = s;
    r.At(1, 2) = 0.0f;
    r.At(2, 2) = c;
    return r;
}

MATH::SVector3<float> ForwardOf(const MATH::SMatrix16& orientation)
{
    return orientation * MATH::SVector3<float>(0.0f, 0.0f, 1.0f);
}

STurnStep TurnStep(float heading, const MATH::SVector3<float>& toTarget, float direction)
{
    const MATH::SVector3<float> flat(toTarget.x, 0.0f, toTarget.z);
    // A target straight above or below: no way to face it better.
    if (flat.LengthSquaredD() == 0.0)
        return {true, heading};
    if (std::fabs(heading - HeadingOf(flat)) < ALIGNED_WITHIN)
        return {true, heading};
    float next = std::fmod(heading + direction * ONE_DEGREE, TWO_PI);
    if (next < 0.0f)
        next += TWO_PI;
    return {false, next};
}

float TurnDirection(float aimHeading, float heading)
{
    return aimHeading - heading < 0.0f ? -1.0f : 1.0f;
}
}
