/*
 * Builds a text snapshot of the running round by reading the level, the id manager and the team
 * tables, changing none of them. RoundStateLines fixes the order: time, team shares, turrets,
 * pads, result. The helpers above it each format one value or line, and a missing piece becomes a
 * plain message or is skipped.
 */
#include "gameplay/RoundListing.h"

#include "core/CurrentLevel.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/PowerupBehavior.h"
#include "gameplay/Teams.h"
#include "gameplay/TurretBehavior.h"

#include <climits>
#include <cstdio>

namespace BEHAVIOR
{
namespace
{
// Text beyond 255 characters is cut off, because snprintf never writes past the buffer and ends it
// with a zero.
std::string Format(const char* format, auto... values)
{
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

std::string TimeLeft()
{
    CWorldObject* car = ID::CIDManager::Instance().GetLocalPlayer();
    if (!car)
        return "Time left: no local player";
    const auto field = [car](const char* flag) { return FlagAsInt(car, flag, INT_MIN, INT_MAX, 0); };
    // Padding keeps the columns fixed: 2 minutes, 5 seconds and 40 milliseconds print as 2:05:040.
    return Format("Time left: %d:%02d:%03d", field("Minutes"), field("Seconds"), field("Milliseconds"));
}

std::string TeamName(int team)
{
    return IsTeam(team) ? "Team " + std::to_string(team) : std::string("no team");
}

std::string PadLine(CWorldObject& object, const CPowerupBehavior& pad)
{
    if (pad.IsAvailable())
        return Format("Pad %s (%s): available", object.mName.c_str(), pad.mName.c_str());
    return Format("Pad %s (%s): away %.1f of %.1f s", object.mName.c_str(), pad.mName.c_str(),
                  pad.GetRespawnTimer(), static_cast<double>(pad.GetRespawnTime()));
}

const CPowerupBehavior* PadOf(const CWorldObject& object)
{
    for (CBehavior* b : object.Behaviors())
        if (auto* pad = dynamic_cast<const CPowerupBehavior*>(b))
            return pad;
    return nullptr;
}
}

std::vector<std::string> RoundStateLines()
{
    MANAGER::CRaceLevel* level = MANAGER::CurrentRaceLevel();
    // A menu level can pass the race level lookup too, so it is ruled out by class.
    if (!level || dynamic_cast<MANAGER::CMenuLevel*>(level))
        return {"No race is running."};
    std::vector<std::string> lines{TimeLeft()};
    // GetPercent returns a fraction, so 0.25 has to be multiplied by 100 to print 25.00%.
    for (int t = 0; t < GetTeamCount(); ++t)
        lines.push_back(Format("Team %d share: %.2f%%", t, 100.0 * gTeamCoverage.GetPercent(t)));
    for (CWorldObject* turret : ID::CIDManager::Instance().GetTurrets())
    {
        const CTurretBehavior* behavior = FindTurretBehavior(turret);
        if (!behavior)
            continue;
        std::string line = "Turret " + turret->mName + " (" + behavior->mName + "): " + TeamName(TeamOf(turret)) +
                           ", alignment";
        for (float share : behavior->GetAlignment())
            line += Format(" %.2f", static_cast<double>(share));
        lines.push_back(line);
    }
    // Walks only the game world's direct children; a pad nested deeper gets no line.
    for (CBaseObject* c = level->mGameWorld ? level->mGameWorld->mChild : nullptr; c; c = c->mNext)
        if (auto* object = dynamic_cast<CWorldObject*>(c))
            if (const CPowerupBehavior* pad = PadOf(*object))
                lines.push_back(PadLine(*object, *pad));
    lines.push_back(level->mRaceDecided ? "Result: " + level->mRaceDecided->mName + " won (Team " +
                                              std::to_string(TeamOf(level->mRaceDecided)) + ")"
                                        : std::string("Result: undecided"));
    return lines;
}
}
