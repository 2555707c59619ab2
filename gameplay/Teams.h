#pragma once
// The team tables: how many teams play, their colours, their physics
// collision groups, their turrets' skins and how many paint-map vertices
// each team's colour holds. Global for the whole run; the level switch
// resets them and fills count and colours from the level parameters. Every
// team index is checked: an index outside 0..MaxTeams-1 (MaxTeams itself
// means "no team") gets the neutral answers stated below. Main thread only.
#include "core/math/Vector.h"
#include "gameplay/Behavior.h"

#include <cstdint>
#include <string>
#include <vector>

class CBaseObject;
class CWorldObject;

namespace GRAPHICS
{
class CRTexture;
}

namespace BEHAVIOR
{
// Number of team slots; the index MaxTeams itself means "no team".
inline constexpr int MaxTeams = 8;
inline constexpr int NoTeam = MaxTeams;

using TColor = MATH::SVector3<float>;
// The colour of no team: paint and flares of a shooter without a team.
inline constexpr TColor NeutralColor{1.0f, 1.0f, 1.0f};

bool IsTeam(int team);
// The object's "Team" flag as a team index; NoTeam when it is missing, not
// finite or outside 0..MaxTeams.
int TeamOf(const CBaseObject* object);

int GetTeamCount();
void SetTeamCount(int count);
// Makes the team count at least team + 1 (never lowers it); ignores an
// index that is not a team.
void AddTeam(int team);
// Stores the colour of a team whose colour is not set yet, and flags it set.
void SetTeamColor(const TColor& color, int team);
// NeutralColor for an index that is not a team; (0, 0, 0) for a team whose
// colour is not set.
TColor GetTeamColor(int team);
bool IsTeamColorSet(int team);
// Count 0, coverage cleared, colours unset, turret skins forgotten. The
// collision groups stay (they belong to the physics engine that drew them).
void ResetTeams();
// The level switch: ResetTeams, then the level's teams and its first
// min(count, 4) colours, but for the teams flagged colourless.
void SetUpTeams(int teamCount, const TColor* colors, int colorCount, const bool* colorless = nullptr);

// The team's physics collision group, drawn from the physics engine's
// counter on first use; a new physics engine starts every team afresh.
// -1 for an index that is not a team or without a physics engine.
int GetTeamID(int team);

// The skin of the last turret assigned to the team (held by name, looked up
// among the graphics resources at every call); null when none.
GRAPHICS::CRTexture* GetTeamSkin(int team);
void SetTeamSkin(int team, CWorldObject* object);
const std::string& GetTeamSkinName(int team);

// The tint of the object's team skin (its graphics object's texture);
// NeutralColor when it has no graphics object or no team skin.
TColor GetObjectColor(const CWorldObject* object);
// Sets the texture of the object's graphics object; nothing without one.
void SetObjectSkin(CWorldObject* object, GRAPHICS::CRTexture* texture);

void AssignToTeam(int team, CWorldObject* object);
void ChooseTeamSkin(CWorldObject* object, int team);

// Painted vertices per team. A vertex counts for the first team whose set
// colour it matches within the tolerance.
class CTeamCoverage
{
public:
    CTeamCoverage();

    // Moves one vertex from the team of its old colour to the team of its
    // new colour; teams whose colour is not set match nothing, and a team
    // with no vertex left loses none.
    void Repaint(const TColor& oldColor, const TColor& newColor);
    // The first paint of a vertex that was unpainted: it enters the team of
    // its new colour and leaves none (a team whose colour is black would
    // otherwise lose a vertex for every fresh one).
    void Paint(const TColor& newColor);
    // Share of all paint-map vertices, 0 to 1; 0 without a paint map or for
    // an index that is not a team.
    float GetPercent(int team) const;
    // Share over a given number of vertices (what GetPercent divides by).
    float GetShare(int team, int vertexCount) const;
    int GetCount(int team) const;
    void SetCount(int team, int count);
    void Clear();
    int GetLeadingTeam() const;
    bool SameColor(const TColor& a, const TColor& b) const;

private:
    int MatchingTeam(const TColor& color) const;

    std::vector<std::int32_t> mCounts;
    float mTolerance = 0.02f;
};

extern CTeamCoverage gTeamCoverage;

// "PlayerAssignTeam1".."8", "TurretAssignTeam1".."8", "TurretAssignTeamNeutral".
class CTeamBehavior : public CBehavior
{
public:
    CTeamBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority, int team);
    CBehavior* Clone() override { return new CTeamBehavior(*this); }

    std::int32_t mTeam;
};

void PlayerAssignTeam(CBehavior* self, CBaseObject* owner);
void TurretAssignTeam(CBehavior* self, CBaseObject* owner);
void TurretAssignTeamNeutral(CBehavior* self, CBaseObject* owner);
}
