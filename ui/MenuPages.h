#pragma once
// The menu pages: each an Init state function that sets the page up once
// and an Input state function that reads the keys every frame and stores
// the next page's Init. They work on the current level's "HUD".
#include <cstdint>
#include <map>
#include <string>

class CBaseObject;

namespace BEHAVIOR
{
class CBehavior;

struct SLevelChoice
{
    std::string name;
    std::int32_t maxPlayers = 0;
    std::int32_t maxTeams = 0;
};

struct SSkinChoice
{
    std::string name;
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// The single-player (and host) page's lists, rebuilt at each opening.
extern std::map<float, SLevelChoice> gLevelChoices;
extern std::uint32_t gLevelChoiceCount;
extern float gLevelIndex;
extern std::map<float, SSkinChoice> gSkinChoices;
extern float gSkinChoiceCount;
extern float gTeamSkinChoice[4];

// The join page's shown server and the result of its last join.
extern std::int32_t gServerIndex;
extern bool gJoinStarted;

namespace MENU
{
// Whether a level template is offered as a race: names holding "Menu",
// "Net" or "Splash" are menus, splashes and the copies a client joins.
bool OffersLevel(const std::string& name);
// Fills the level list from the race-level templates under `levels`.
void CollectLevelChoices(CBaseObject* levels);
// Fills the skin list from the "...RacerSkin" resources under `resources`.
void CollectSkinChoices(CBaseObject* resources);
// The selected level; an empty choice when the list is empty.
SLevelChoice SelectedLevel();
SSkinChoice SkinChoice(float key);
// The colour choice of team k (0-3) stepped by delta to the next skin that
// no other team in play holds; unchanged when every skin is held or there
// is none.
float NextFreeSkin(int team, int delta, int teamsInPlay);
// Whether team k has a skin to race in. A choice that names no skin (a list
// shorter than the teams) moves to the first skin no other team in play
// holds; false when there is none, and the team then has no colour.
bool TeamSkin(int team, int teamsInPlay);
// Fills the manager's level parameters from the page and asks for the
// switch; false (nothing asked) without a level to race on.
bool StartSelectedLevel();
}

void MainMenuInit(CBehavior* self, CBaseObject* owner);
void MainMenuInput(CBehavior* self, CBaseObject* owner);
void SinglePlayerPageInit(CBehavior* self, CBaseObject* owner);
void SinglePlayerPageInput(CBehavior* self, CBaseObject* owner);
void HostJoinPageInit(CBehavior* self, CBaseObject* owner);
void HostJoinPageInput(CBehavior* self, CBaseObject* owner);
void HostPageInit(CBehavior* self, CBaseObject* owner);
void HostPageInput(CBehavior* self, CBaseObject* owner);
void JoinPageInit(CBehavior* self, CBaseObject* owner);
void JoinPageInput(CBehavior* self, CBaseObject* owner);
void OptionsPageInit(CBehavior* self, CBaseObject* owner);
void OptionsPageInput(CBehavior* self, CBaseObject* owner);
void ControlsPageInit(CBehavior* self, CBaseObject* owner);
void ControlsPageInput(CBehavior* self, CBaseObject* owner);
void CreditsPageInit(CBehavior* self, CBaseObject* owner);
void CreditsPageInput(CBehavior* self, CBaseObject* owner);

namespace MENU
{
// A page of buttons only: Up and Down move the selection, Enter or Space
// acts (keys in that order: the first one down decides the frame). The
// position acted on, or 0 when nothing acts this frame.
float ButtonPageInput();
}
}
