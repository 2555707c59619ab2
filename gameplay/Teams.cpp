/*
 * Keeps the per-team tables (count, colours, collision groups, turret skins) and the count of
 * painted vertices per team, and assigns cars and turrets to teams. SetUpTeams resets everything
 * for a level and fills in the given colours; the assignment behaviours then run once per object,
 * through AssignToTeam, which writes the Team flag and picks a skin. A team without a colour takes
 * that of the first object assigned to it. Coverage finds a vertex's owner by comparing colours,
 * so team colours must be set before paint is counted.
 */
#include "gameplay/Teams.h"

#include "core/CurrentLevel.h"
#include "core/WorldObject.h"
#include "gameplay/RaceState.h"
#include "gameplay/TurretBehavior.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "render/GraphicsObject.h"
#include "render/HeightMap.h"
#include "render/RenderServices.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace BEHAVIOR
{
namespace
{
// One shared instance, reached through Tables(), holds the state for the whole program. A colour
// counts only when its colorSet entry is true.
struct STeamTables
{
    int count = 0;
    TColor colors[MaxTeams] = {};
    bool colorSet[MaxTeams] = {};
    // -1 marks a group not drawn yet. Each team needs its own -1 here, because an omitted entry
    // would start at 0 and read as a drawn group.
    int groups[MaxTeams] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The physics engine the groups were drawn from.
    std::uint64_t groupEngine = 0;
    std::string turretSkins[MaxTeams];
};

STeamTables& Tables()
{
    static STeamTables tables;
    return tables;
}

// The skin name getter returns a reference, so the empty answer needs a string that outlives the
// call.
const std::string& EmptyName()
{
    static const std::string empty;
    return empty;
}

using RACE::GraphicsOf;

// Compares exactly, unlike CTeamCoverage::SameColor, so a skin is found only if its tint has the
// very same values as the team colour.
bool SameTint(const float tint[3], const TColor& c)
{
    return tint[0] == c.x && tint[1] == c.y && tint[2] == c.z;
}

// The prefix of the first car skin whose tint is the colour; empty when none.
std::string SkinPrefixOf(const TColor& color)
{
    static const std::string racer = "RacerSkin";
    CBaseObject* resources = GRAPHICS::SERVICES::Resources();
    for (CBaseObject* node = resources ? resources->mChild : nullptr; node; node = node->mNext)
    {
        const std::size_t at = node->mName.find(racer);
        auto* skin = dynamic_cast<GRAPHICS::CRColoredSkin*>(node);
        // A skin called "RedRacerSkin" yields "Red", from which ChooseTeamSkin can build
        // "RedTurretSkin" for a turret.
        if (at != std::string::npos && skin && SameTint(skin->mColor, color))
            return node->mName.substr(0, at);
    }
    return std::string();
}
}

CTeamCoverage gTeamCoverage;

bool IsTeam(int team)
{
    return team >= 0 && team < MaxTeams;
}

int TeamOf(const CBaseObject* object)
{
    return FlagAsInt(object, "Team", 0, NoTeam, NoTeam);
}

int GetTeamCount()
{
    return Tables().count;
}

void SetTeamCount(int count)
{
    Tables().count = std::clamp(count, 0, MaxTeams);
}

void AddTeam(int team)
{
    // The count is the highest team number plus one, so adding team 3 to an empty table gives 4
    // teams, including 0 to 2.
    if (IsTeam(team))
        Tables().count = std::max(Tables().count, team + 1);
}

void SetTeamColor(const TColor& color, int team)
{
    // The first colour stays until ResetTeams; later calls for the same team are ignored.
    if (!IsTeam(team) || Tables().colorSet[team])
        return;
    Tables().colors[team] = color;
    Tables().colorSet[team] = true;
}

TColor GetTeamColor(int team)
{
    return IsTeam(team) ? Tables().colors[team] : NeutralColor;
}

bool IsTeamColorSet(int team)
{
    return IsTeam(team) && Tables().colorSet[team];
}

// Collision groups are left alone, since they belong to the physics engine and GetTeamID renews
// them when the engine changes.
void ResetTeams()
{
    STeamTables& t = Tables();
    t.count = 0;
    gTeamCoverage.Clear();
    ResetTurretBonuses(gTurretBonusCounts);
    for (int i = 0; i < MaxTeams; ++i)
    {
        t.colors[i] = TColor();
        t.colorSet[i] = false;
        t.turretSkins[i].clear();
    }
}

void SetUpTeams(int teamCount, const TColor* colors, int colorCount, const bool* colorless)
{
    ResetTeams();
    const int teams = std::clamp(teamCount, 0, MaxTeams);
    for (int i = 0; i < teams; ++i)
        AddTeam(i);
    // At most four colours are taken, and never more than there are teams or entries: 3 teams with
    // 4 colours set 3. A team marked colorless stays unset, so its first assigned object supplies
    // the colour.
    const int colored = colors ? std::min({teams, colorCount, 4}) : 0;
    for (int i = 0; i < colored; ++i)
        if (!colorless || !colorless[i])
            SetTeamColor(colors[i], i);
}

int GetTeamID(int team)
{
    PHYSICS::CPhysicsEngine* engine = PHYSICS::CPhysicsEngine::Instance;
    if (!IsTeam(team) || !engine)
        return -1;
    STeamTables& t = Tables();
    // Groups drawn from an earlier engine mean nothing to this one.
    if (t.groupEngine != engine->mSerial)
    {
        std::fill(std::begin(t.groups), std::end(t.groups), -1);
        t.groupEngine = engine->mSerial;
    }
    // Groups are drawn on first request, and each later call for that team returns the same number
    // while the engine lives.
    if (t.groups[team] == -1)
        t.groups[team] = engine->mNextCollisionGroup++;
    return t.groups[team];
}

GRAPHICS::CRTexture* GetTeamSkin(int team)
{
    return IsTeam(team) ? GRAPHICS::FindTextureDeep(Tables().turretSkins[team]) : nullptr;
}

const std::string& GetTeamSkinName(int team)
{
    return IsTeam(team) ? Tables().turretSkins[team] : EmptyName();
}

void SetTeamSkin(int team, CWorldObject* object)
{
    GRAPHICS::COBase* graphics = GraphicsOf(object);
    // An object without a texture clears the stored name instead of keeping the previous one.
    if (IsTeam(team) && graphics)
        Tables().turretSkins[team] = graphics->mTexture ? graphics->mTexture->mName : std::string();
}

TColor GetObjectColor(const CWorldObject* object)
{
    GRAPHICS::COBase* graphics = GraphicsOf(object);
    auto* skin = graphics ? dynamic_cast<GRAPHICS::CRColoredSkin*>(graphics->mTexture) : nullptr;
    // Only a coloured skin carries a tint; any other texture, or none, counts as neutral.
    return skin ? TColor(skin->mColor[0], skin->mColor[1], skin->mColor[2]) : NeutralColor;
}

void SetObjectSkin(CWorldObject* object, GRAPHICS::CRTexture* texture)
{
    if (GRAPHICS::COBase* graphics = GraphicsOf(object))
        graphics->mTexture = texture;
}

void AssignToTeam(int team, CWorldObject* object)
{
    if (!object)
        return;
    // The team is counted and the flag written before the skin is chosen and the turret code is
    // told, so both of those already see the new team.
    AddTeam(team);
    object->mFlags["Team"] = static_cast<float>(team);
    ChooseTeamSkin(object, team);
    OnTurretAssigned(object, team);
}

void ChooseTeamSkin(CWorldObject* object, int team)
{
    if (!object || !IsTeam(team))
        return;
    // The first object of a team without a colour keeps its own skin and lends the team its tint.
    // Later objects are given the skin that matches that tint.
    if (!IsTeamColorSet(team))
    {
        SetTeamColor(GetObjectColor(object), team);
        return;
    }
    const std::string prefix = SkinPrefixOf(GetTeamColor(team));
    const bool turret = object->mName.find("Turret") != std::string::npos;
    if (GRAPHICS::COBase* graphics = GraphicsOf(object))
        graphics->SetTexture(prefix + (turret ? "TurretSkin" : "RacerSkin"));
}

CTeamCoverage::CTeamCoverage()
{
    Clear();
}

int CTeamCoverage::MatchingTeam(const TColor& color) const
{
    // Unset colours are skipped, or a default colour could claim vertices. If two team colours lie
    // within the tolerance of each other, the lower team number wins.
    const int teams = std::min(GetTeamCount(), static_cast<int>(mCounts.size()));
    for (int t = 0; t < teams; ++t)
        if (IsTeamColorSet(t) && SameColor(color, GetTeamColor(t)))
            return t;
    return NoTeam;
}

void CTeamCoverage::Repaint(const TColor& oldColor, const TColor& newColor)
{
    // Moves one vertex from its old team to the new one. Painting over one's own colour takes one
    // off and adds it back, so the count stays the same, and the test for > 0 keeps a count from
    // going negative.
    const int from = MatchingTeam(oldColor);
    if (from != NoTeam && mCounts[static_cast<std::size_t>(from)] > 0)
        --mCounts[static_cast<std::size_t>(from)];
    Paint(newColor);
}

void CTeamCoverage::Paint(const TColor& newColor)
{
    const int to = MatchingTeam(newColor);
    if (to != NoTeam)
        ++mCounts[static_cast<std::size_t>(to)];
}

float CTeamCoverage::GetShare(int team, int vertexCount) const
{
    if (!IsTeam(team) || vertexCount <= 0)
        return 0.0f;
    // Gives a fraction, not a percentage: 250 of 1000 vertices is 0.25. The check above rules out
    // division by zero.
    return static_cast<float>(double(GetCount(team)) / vertexCount);
}

float CTeamCoverage::GetPercent(int team) const
{
    // The total comes from the current paint map, so without one every share is 0.
    GRAPHICS::COHeightMap* paint = MANAGER::PaintMap<GRAPHICS::COHeightMap>();
    return paint ? GetShare(team, paint->VertexCount()) : 0.0f;
}

int CTeamCoverage::GetCount(int team) const
{
    return team >= 0 && team < static_cast<int>(mCounts.size()) ? mCounts[static_cast<std::size_t>(team)] : 0;
}

void CTeamCoverage::SetCount(int team, int count)
{
    if (team >= 0 && team < static_cast<int>(mCounts.size()))
        mCounts[static_cast<std::size_t>(team)] = count;
}

void CTeamCoverage::Clear()
{
    mCounts.assign(MaxTeams, 0);
}

int CTeamCoverage::GetLeadingTeam() const
{
    int best = 0, bestCount = 0;
    const int teams = std::min(GetTeamCount(), static_cast<int>(mCounts.size()));
    for (int t = 0; t < teams; ++t)
        if (mCounts[static_cast<std::size_t>(t)] > bestCount)
        {
            // Only a strictly larger count takes the lead, so a tie goes to the lower team number,
            // and with nothing painted the answer is team 0.
            best = t;
            bestCount = mCounts[static_cast<std::size_t>(t)];
        }
    return best;
}

bool CTeamCoverage::SameColor(const TColor& a, const TColor& b) const
{
    // Each channel is compared on its own, so all three may differ by up to the tolerance at once.
    return std::fabs(a.x - b.x) <= mTolerance && std::fabs(a.y - b.y) <= mTolerance &&
           std::fabs(a.z - b.z) <= mTolerance;
}

CTeamBehavior::CTeamBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority, int team)
    : CBehavior(name, stateFunc, priority), mTeam(team)
{
}

namespace
{
// The team behaviour and its world object, once: each assignment runs a
// single time, whatever it is attached to. Null when either is missing.
CWorldObject* RunOnce(CBehavior* self, CBaseObject* owner, int& team)
{
    auto* behavior = dynamic_cast<CTeamBehavior*>(self);
    self->mRemoved = true;
    auto* object = dynamic_cast<CWorldObject*>(owner);
    if (!behavior || !object)
        return nullptr;
    team = behavior->mTeam;
    AssignToTeam(team, object);
    return object;
}
}

void PlayerAssignTeam(CBehavior* self, CBaseObject* owner)
{
    int team = NoTeam;
    CWorldObject* car = RunOnce(self, owner, team);
    if (!car)
        return;
    // The team is read back from the flag AssignToTeam has just written. Without a physics engine
    // the group is -1 and the body is left unchanged.
    const int group = GetTeamID(TeamOf(car));
    PHYSICS::CRigidBody* body = car->mPhysicsObject ? car->mPhysicsObject->mBody : nullptr;
    if (body && group >= 0)
        body->AddCollisionGroup(group);
}

void TurretAssignTeam(CBehavior* self, CBaseObject* owner)
{
    int team = NoTeam;
    // The skin is stored after the assignment, so the table records the texture the turret has
    // once ChooseTeamSkin has run.
    if (CWorldObject* turret = RunOnce(self, owner, team))
        SetTeamSkin(team, turret);
}

void TurretAssignTeamNeutral(CBehavior* self, CBaseObject* owner)
{
    self->mRemoved = true;
    // Writes the flag directly instead of calling AssignToTeam, so the team count and the turret's
    // skin stay as they are.
    if (owner)
        owner->mFlags["Team"] = static_cast<float>(NoTeam);
    OnTurretAssigned(dynamic_cast<CWorldObject*>(owner), NoTeam);
}
}
