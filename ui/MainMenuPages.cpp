/*
 * Drives the main menu and the race set-up page as state functions: an Init shows the page's items
 * and stores its Input in mStateFunc, and that Input stores another Init when a button is chosen.
 * Opening the set-up page rebuilds the skin and level lists, and gLevelIndex and gTeamSkinChoice
 * then hold keys into them. Changing the level resets the colour choices and lays the items out
 * again, since the team count decides which positions exist. Starting a race copies the chosen
 * level and colours into the object manager and marks a level switch as pending.
 */
#include "ui/MenuPages.h"

#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "render/GraphicsObject.h"
#include "render/RenderServices.h"
#include "render/Texture.h"
#include "gameplay/Behavior.h"
#include "ui/MenuFramework.h"

namespace BEHAVIOR
{
// Keys are the whole numbers 0, 1, 2 and so on stored as float. Such small values are exact, so
// looking them up by equality works.
std::map<float, SLevelChoice> gLevelChoices;
std::uint32_t gLevelChoiceCount = 0;
float gLevelIndex = 0.0f;
std::map<float, SSkinChoice> gSkinChoices;
float gSkinChoiceCount = 0.0f;
float gTeamSkinChoice[4] = {0.0f, 1.0f, 2.0f, 3.0f};

namespace
{
constexpr std::size_t VALUE_WIDTH = 11;
const char* const kTeamColorText[4] = {"Team1ColorText", "Team2ColorText", "Team3ColorText", "Team4ColorText"};
const char* const kTeamColorValue[4] = {"Team1ColorValue", "Team2ColorValue", "Team3ColorValue", "Team4ColorValue"};

// Null when the manager, its resources or the "Levels" child is missing; CollectLevelChoices takes
// that as an empty list.
CBaseObject* LevelTemplates()
{
    CObjectManager* m = CObjectManager::sManager;
    CBaseObject* resources = m ? m->GetResources() : nullptr;
    return resources ? resources->FindChild("Levels") : nullptr;
}

// Strips the leading blanks that RightAlign put in front of a skin name. A name of blanks alone
// becomes empty; trailing blanks stay.
std::string TrimmedName(const std::string& name)
{
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : name.substr(first);
}

// Teams 1 and 2 always, 3 and 4 when the level has them.
bool TeamInPlay(int team, int maxTeams)
{
    return team < 2 || team < maxTeams;
}

// A choice that names no skin yields a default SSkinChoice, so the item's text becomes empty.
void ShowTeamColour(CBaseObject* hud, int team)
{
    const SSkinChoice skin = MENU::SkinChoice(gTeamSkinChoice[team]);
    MENU::SetItemText(hud, kTeamColorValue[team], skin.name);
    MENU::SetItemColourReadable(hud, kTeamColorValue[team], skin.r, skin.g, skin.b);
}

void ShowLevelTexts(CBaseObject* hud, const SLevelChoice& level)
{
    MENU::SetItemText(hud, "LevelValue", MENU::RightAlign(level.name, VALUE_WIDTH));
    MENU::SetItemText(hud, "PlayersValue", MENU::RightAlign(std::to_string(level.maxPlayers), VALUE_WIDTH));
    MENU::SetItemText(hud, "TeamsValue", MENU::RightAlign(std::to_string(level.maxTeams), VALUE_WIDTH));
}

// Choices restart at 0, 1, 2, 3, so no two teams begin with the same skin. With fewer than four
// skins the later keys name none, and TeamSkin deals with them at the start of a race.
void ResetTeamColours(CBaseObject* hud)
{
    for (int k = 0; k < 4; ++k)
    {
        gTeamSkinChoice[k] = static_cast<float>(k);
        ShowTeamColour(hud, k);
    }
}

// Labels, values and buttons of the page for a level of that many teams;
// the buttons follow the last colour shown.
void ShowSetupItems(CBaseObject* hud, int maxTeams)
{
    // The previous level may have shown teams 3 and 4, so their items are hidden before the loop
    // below shows those in play.
    for (int k = 2; k < 4; ++k)
    {
        MENU::HideItem(hud, kTeamColorText[k]);
        MENU::HideItem(hud, kTeamColorValue[k]);
    }
    // Position 0 keeps plain labels out of reach, because the selection runs from 1 upwards.
    for (const char* label : {"LevelText", "PlayersText", "PlayersValue", "TeamsText", "TeamsValue"})
        ShowMenuItem(hud, label, 0.0f);
    ShowMenuItem(hud, "LevelValue", 1.0f);
    // Selectable positions are handed out without gaps. With four teams the colours take 2 to 5,
    // the OK button 6 and Back 7; with two teams the colours take 2 and 3, OK 4 and Back 5.
    // SinglePlayerPageInput relies on Back being last and OK just before it.
    float position = 1.0f;
    for (int k = 0; k < 4; ++k)
        if (TeamInPlay(k, maxTeams))
        {
            ShowMenuItem(hud, kTeamColorText[k], 0.0f);
            ShowMenuItem(hud, kTeamColorValue[k], ++position);
        }
    ShowMenuItem(hud, "SinglePlayerOK", ++position);
    ShowMenuItem(hud, "SinglePlayerBack", ++position);
    gMenuLastItem = position;
}

// Steps the index first, because everything after it reads the newly selected level. Runs with the
// selection on position 1, which stays valid whatever the new team count is. An empty list keeps
// index 0.
void ChangeLevel(CBaseObject* hud, int delta)
{
    gLevelIndex = static_cast<float>(
        MENU::WrapIndex(static_cast<int>(gLevelIndex), delta, static_cast<int>(gLevelChoiceCount)));
    const SLevelChoice level = MENU::SelectedLevel();
    ShowLevelTexts(hud, level);
    ResetTeamColours(hud);
    ShowSetupItems(hud, level.maxTeams);
}

void ChangeColour(CBaseObject* hud, int team, int maxTeams, int delta)
{
    // The input function passes positions 2 to 5 as teams 0 to 3, but on a two-team level 4 and 5
    // are the buttons. Position 4 then arrives as team 2, which is not in play, and is ignored
    // here.
    if (team < 0 || team >= 4 || !TeamInPlay(team, maxTeams))
        return;
    gTeamSkinChoice[team] = MENU::NextFreeSkin(team, delta, maxTeams);
    ShowTeamColour(hud, team);
}
}

namespace MENU
{
// The match is case-sensitive and finds the word anywhere in the name: "Planet" is offered,
// "NetTrack" is not.
bool OffersLevel(const std::string& name)
{
    for (const char* word : {"Menu", "Net", "Splash"})
        if (name.find(word) != std::string::npos)
            return false;
    return true;
}

// Rebuilds from nothing, so a null or childless `levels` leaves an empty list.
void CollectLevelChoices(CBaseObject* levels)
{
    gLevelChoices.clear();
    gLevelChoiceCount = 0;
    for (CBaseObject* c = levels ? levels->mChild : nullptr; c; c = c->mNext)
    {
        // Only race levels carry the player and team counts a race needs.
        auto* race = dynamic_cast<MANAGER::CRaceLevel*>(c);
        if (!race || !OffersLevel(c->mName))
            continue;
        // The count before the increment is the key. It grows only for accepted levels, so keys
        // run from 0 without gaps, which WrapIndex needs.
        gLevelChoices[static_cast<float>(gLevelChoiceCount)] = {c->mName, race->mMaxPlayers, race->mMaxTeams};
        ++gLevelChoiceCount;
    }
}

void CollectSkinChoices(CBaseObject* resources)
{
    gSkinChoices.clear();
    gSkinChoiceCount = 0.0f;
    for (CBaseObject* c = resources ? resources->mChild : nullptr; c; c = c->mNext)
    {
        // The text before "RacerSkin" becomes the shown name, so "RedRacerSkin" gives "Red". Both
        // the name and the class must fit, and anything else is skipped without using up a key.
        const std::size_t at = c->mName.find("RacerSkin");
        auto* skin = dynamic_cast<GRAPHICS::CRColoredSkin*>(c);
        if (at == std::string::npos || !skin)
            continue;
        gSkinChoices[gSkinChoiceCount] = {RightAlign(c->mName.substr(0, at), VALUE_WIDTH), skin->mColor[0],
                                          skin->mColor[1], skin->mColor[2]};
        gSkinChoiceCount += 1.0f;
    }
}

SLevelChoice SelectedLevel()
{
    auto it = gLevelChoices.find(gLevelIndex);
    return it == gLevelChoices.end() ? SLevelChoice() : it->second;
}

SSkinChoice SkinChoice(float key)
{
    auto it = gSkinChoices.find(key);
    return it == gSkinChoices.end() ? SSkinChoice() : it->second;
}

// Starts one step away from the team's own choice. With four skins and two teams holding 0 and 1,
// stepping team 0 by +1 passes over 1 and returns 2, while -1 wraps to 3. The choices of teams not
// in play block nothing. The caller stores the result.
float NextFreeSkin(int team, int delta, int teamsInPlay)
{
    const int count = static_cast<int>(gSkinChoiceCount);
    int choice = static_cast<int>(gTeamSkinChoice[team]);
    // At most one try per skin: with every skin held the choice stays.
    for (int tries = 0; tries < count; ++tries)
    {
        choice = WrapIndex(choice, delta, count);
        bool taken = false;
        for (int other = 0; other < 4; ++other)
            if (other != team && TeamInPlay(other, teamsInPlay) &&
                gTeamSkinChoice[other] == static_cast<float>(choice))
                taken = true;
        if (!taken)
            return static_cast<float>(choice);
    }
    return gTeamSkinChoice[team];
}

// May rewrite gTeamSkinChoice[team], so read the choice after this call. With two skins and
// choices 0, 1, 2, 3 on a four-team level, teams 0 and 1 keep theirs, and teams 2 and 3 get false
// because both skins are held.
bool TeamSkin(int team, int teamsInPlay)
{
    if (gSkinChoices.count(gTeamSkinChoice[team]))
        return true;
    const int count = static_cast<int>(gSkinChoiceCount);
    for (int choice = 0; choice < count; ++choice)
    {
        // A key without a list entry counts as taken, so it can't be chosen.
        bool taken = !gSkinChoices.count(static_cast<float>(choice));
        for (int other = 0; other < 4; ++other)
            if (other != team && TeamInPlay(other, teamsInPlay) &&
                gTeamSkinChoice[other] == static_cast<float>(choice))
                taken = true;
        if (!taken)
        {
            gTeamSkinChoice[team] = static_cast<float>(choice);
            return true;
        }
    }
    return false;
}

bool StartSelectedLevel()
{
    CObjectManager* m = CObjectManager::sManager;
    // Checked before anything is written, so a refused start leaves the level parameters as they
    // were.
    if (!m || gLevelChoiceCount == 0)
        return false;
    const SLevelChoice level = SelectedLevel();
    m->mLevelParams.teamCount = level.maxTeams;
    m->mLevelParams.keepNetwork = false;
    // Entries of teams not in play are left untouched. Teams 0 and 1 are filled even if the
    // level's own team count is lower.
    for (int k = 0; k < 4; ++k)
        if (TeamInPlay(k, level.maxTeams))
        {
            // Must come before the SkinChoice lookup, since it can move the team to another skin.
            // When it returns false the colour below is all zeros, and this flag tells that apart
            // from a real black.
            m->mLevelParams.teamColorless[k] = !TeamSkin(k, level.maxTeams);
            const SSkinChoice skin = SkinChoice(gTeamSkinChoice[k]);
            m->mLevelParams.teamColors[k] = MATH::SVector3<float>(skin.r, skin.g, skin.b);
        }
    m->SetNextLevel(level.name);
    m->mSwitchPending = true;
    std::string line = "Starting \"" + level.name + "\" with " + std::to_string(level.maxTeams) + " teams:";
    // Stopping at the first team not in play is enough, because the teams in play are consecutive
    // from 0.
    for (int k = 0; k < 4 && TeamInPlay(k, level.maxTeams); ++k)
        line += " " + TrimmedName(SkinChoice(gTeamSkinChoice[k]).name);
    DebugLine(line);
    return true;
}

float ButtonPageInput()
{
    float sel = GetSelection();
    float acted = 0.0f;
    if (KeyDown(KEY_ENTER) || KeyDown(KEY_SPACE))
    {
        // The latch stays set after acting; the Init of the page that opens clears it through
        // BeginPage.
        if (gMenuKeysReleased)
            acted = sel;
    }
    else if (KeyDown(KEY_UP) || KeyDown(KEY_DOWN))
    {
        // A held key moves the selection once: the latch is cleared below and returns only in a
        // frame where none of the four keys is down.
        sel = StepSelection(sel, KeyDown(KEY_UP) ? -1 : 1, gMenuKeysReleased, gMenuLastItem);
        SetSelection(sel);
        gMenuKeysReleased = false;
    }
    else
        gMenuKeysReleased = true;
    return acted;
}
}

void MainMenuInit(CBehavior* self, CBaseObject*)
{
    CObjectManager::Reloading_Game = false;
    MENU::BeginPage(MENU::PAGE_MAIN, "SelectorButton");
    CBaseObject* hud = MENU::CurrentHUD();
    ShowMenuItem(hud, "Copyright", 0.0f);
    ShowMenuItem(hud, "TitleText", 0.0f);
    // Positions 1 to 4 are the values MainMenuInput compares against, so change both together,
    // along with gMenuLastItem.
    ShowMenuItem(hud, "SinglePlayer", 1.0f);
    ShowMenuItem(hud, "MultiPlayer", 2.0f);
    ShowMenuItem(hud, "Options", 3.0f);
    ShowMenuItem(hud, "Exit", 4.0f);
    gMenuLastItem = 4.0f;
    self->mStateFunc = &MainMenuInput;
}

// Exact float comparison is fine here because positions are whole numbers. A result of 0 matches
// no branch and the page stays.
void MainMenuInput(CBehavior* self, CBaseObject*)
{
    const float acted = MENU::ButtonPageInput();
    if (acted == 1.0f)
        self->mStateFunc = &SinglePlayerPageInit;
    else if (acted == 2.0f)
        self->mStateFunc = &HostJoinPageInit;
    else if (acted == 3.0f)
        self->mStateFunc = &OptionsPageInit;
    else if (acted == 4.0f && CObjectManager::sManager)
        CObjectManager::sManager->mQuit = true;
}

// The order matters: BeginPage hides everything, so it precedes the showing; the index returns to
// 0 because the rebuilt list may be shorter; and the skins are collected before ResetTeamColours
// looks them up.
void SinglePlayerPageInit(CBehavior* self, CBaseObject*)
{
    MENU::BeginPage(MENU::PAGE_SINGLE_PLAYER, "SelectorText");
    gLevelIndex = 0.0f;
    MENU::CollectSkinChoices(GRAPHICS::SERVICES::Resources());
    MENU::CollectLevelChoices(LevelTemplates());
    CBaseObject* hud = MENU::CurrentHUD();
    const SLevelChoice level = MENU::SelectedLevel();
    ShowLevelTexts(hud, level);
    ResetTeamColours(hud);
    ShowSetupItems(hud, level.maxTeams);
    self->mStateFunc = &SinglePlayerPageInput;
}

// Does its own stepping instead of calling ButtonPageInput, because the selector object changes
// between the value rows and the buttons, and Left and Right change values.
void SinglePlayerPageInput(CBehavior* self, CBaseObject*)
{
    float sel = MENU::GetSelection();
    CBaseObject* hud = MENU::CurrentHUD();
    const SLevelChoice level = MENU::SelectedLevel();
    using namespace MENU;
    if (KeyDown(KEY_SPACE) || KeyDown(KEY_ENTER))
    {
        if (!gMenuKeysReleased)
            return;
        if (sel == gMenuLastItem)
            self->mStateFunc = &MainMenuInit;
        else if (sel == gMenuLastItem - 1.0f)
            StartSelectedLevel();
        return;
    }
    if (KeyDown(KEY_DOWN))
    {
        if (gMenuKeysReleased)
            sel += 1.0f;
        // On a two-team level the last item is 5. Down from 3 gives 4, the OK button, and brings
        // in the button selector; Down from 5 gives 6, which wraps to 1 and brings back the text
        // selector.
        if (sel > gMenuLastItem)
        {
            SwitchMenuPage(hud, gSelectorName, "SelectorText");
            sel = 1.0f;
        }
        else if (sel == gMenuLastItem - 1.0f)
            SwitchMenuPage(hud, gSelectorName, "SelectorButton");
    }
    else if (KeyDown(KEY_UP))
    {
        if (gMenuKeysReleased)
            sel -= 1.0f;
        // The mirror of Down: with 5 as last item, Up from 1 wraps to 5 with the button selector,
        // and Up from 4 reaches 3, the last colour row, with the text selector.
        if (sel < 1.0f)
        {
            SwitchMenuPage(hud, gSelectorName, "SelectorButton");
            sel = gMenuLastItem;
        }
        else if (sel == gMenuLastItem - 2.0f)
            SwitchMenuPage(hud, gSelectorName, "SelectorText");
    }
    else if (KeyDown(KEY_LEFT) || KeyDown(KEY_RIGHT))
    {
        const int delta = KeyDown(KEY_LEFT) ? -1 : 1;
        if (gMenuKeysReleased)
        {
            if (sel == 1.0f)
                ChangeLevel(hud, delta);
            else if (sel >= 2.0f && sel <= 5.0f)
                ChangeColour(hud, static_cast<int>(sel) - 2, level.maxTeams, delta);
        }
    }
    else
    {
        gMenuKeysReleased = true;
        return;
    }
    // Reached only with an arrow key down. Clearing the latch makes a held arrow count as one
    // press.
    SetSelection(sel);
    gMenuKeysReleased = false;
}
}
