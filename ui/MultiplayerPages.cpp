/*
 * Runs the host-or-join, host and join pages as state functions that pass control by storing the
 * next one in mStateFunc. The host page reuses the single-player page's Init and Input and adds
 * hosting; the join page refreshes the shown server every frame and joins on request. Both reach
 * the network through UI::MenuNetwork() and ask for the session to outlast the level switch by
 * setting keepNetwork in the manager's level parameters.
 */
#include "ui/MenuPages.h"

#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "gameplay/Behavior.h"
#include "ui/MenuFramework.h"
#include "ui/MenuNetwork.h"

namespace BEHAVIOR
{
std::int32_t gServerIndex = 0;
bool gJoinStarted = false;

namespace
{
// The host's ports and the client's: a host listens where clients send.
constexpr unsigned short HOST_PORT = 8004;
constexpr unsigned short CLIENT_PORT = 8002;

void KeepNetwork()
{
    if (CObjectManager* m = CObjectManager::sManager)
        m->mLevelParams.keepNetwork = true;
}

std::string ServerDetails(const UI::SServerSummary& s)
{
    return "Level: " + s.levelName + "\nMax Players: " + std::to_string(s.maxPlayers) +
           "\nMax Teams: " + std::to_string(s.maxTeams) + "\nPlayers: " + std::to_string(s.players);
}

// Starts hosting the chosen level and switches to it with the session kept;
// a failed host is reported and the page stays.
void HostSelectedLevel()
{
    CObjectManager* m = CObjectManager::sManager;
    if (!m)
        return;
    const std::string name = MENU::SelectedLevel().name;
    // The limits come from the level's template; 1 and 1 stand when the name finds no race level.
    int maxPlayers = 1, maxTeams = 1;
    CBaseObject* levels = m->GetResources() ? m->GetResources()->FindChild("Levels") : nullptr;
    if (auto* race = levels ? dynamic_cast<MANAGER::CRaceLevel*>(levels->FindChild(name)) : nullptr)
    {
        maxPlayers = race->mMaxPlayers;
        maxTeams = race->mMaxTeams;
    }
    // Ports go in as remote, then local, so hosting passes the pair in the opposite order to Join.
    if (!UI::MenuNetwork().Host(CLIENT_PORT, HOST_PORT, maxPlayers, maxTeams))
    {
        // The single-player page has already asked for the switch.
        m->mSwitchPending = false;
        m->mLevelParams.keepNetwork = false;
        DebugLine("Hosting a network session failed.");
        return;
    }
    DebugLine("Hosting a network session");
    m->SetNextLevel(name);
    m->mSwitchPending = true;
    KeepNetwork();
}
}

void HostJoinPageInit(CBehavior* self, CBaseObject*)
{
    MENU::BeginPage(MENU::PAGE_HOST_OR_JOIN, "SelectorButton");
    CBaseObject* hud = MENU::CurrentHUD();
    ShowMenuItem(hud, "Host", 1.0f);
    ShowMenuItem(hud, "Join", 2.0f);
    ShowMenuItem(hud, "HostJoinBack", 3.0f);
    gMenuLastItem = 3.0f;
    self->mStateFunc = &HostJoinPageInput;
}

void HostJoinPageInput(CBehavior* self, CBaseObject*)
{
    const float acted = MENU::ButtonPageInput();
    if (acted == 1.0f)
        self->mStateFunc = &HostPageInit;
    else if (acted == 2.0f)
        self->mStateFunc = &JoinPageInit;
    else if (acted == 3.0f)
        self->mStateFunc = &MainMenuInit;
}

void HostPageInit(CBehavior* self, CBaseObject* owner)
{
    // The shared Init runs first so that the page number and next state set below have the last
    // word.
    SinglePlayerPageInit(self, owner);
    if (auto* menu = dynamic_cast<MANAGER::CMenuLevel*>(MENU::CurrentLevel()))
        menu->mMenuState = MENU::PAGE_HOST;
    self->mStateFunc = &HostPageInput;
}

void HostPageInput(CBehavior* self, CBaseObject* owner)
{
    // The single-player Input runs first; a state stored below replaces its choice, so the last
    // item leads back to the host-or-join page.
    SinglePlayerPageInput(self, owner);
    const bool action = MENU::KeyDown(MENU::KEY_SPACE) || MENU::KeyDown(MENU::KEY_ENTER);
    if (!action || !gMenuKeysReleased)
        return;
    const float sel = MENU::GetSelection();
    if (sel == gMenuLastItem)
        self->mStateFunc = &HostJoinPageInit;
    else if (sel == gMenuLastItem - 1.0f && gLevelChoiceCount > 0)
        HostSelectedLevel();
}

void JoinPageInit(CBehavior* self, CBaseObject*)
{
    MENU::BeginPage(MENU::PAGE_JOIN, "SelectorIP");
    gServerIndex = 0;
    gJoinStarted = false;
    CBaseObject* hud = MENU::CurrentHUD();
    // Position 0 marks text that cannot be selected, since the selection runs from 1 to 3.
    ShowMenuItem(hud, "ServerText", 0.0f);
    ShowMenuItem(hud, "ServerInfo", 0.0f);
    ShowMenuItem(hud, "ServerValue", 1.0f);
    ShowMenuItem(hud, "JoinOK", 2.0f);
    ShowMenuItem(hud, "JoinBack", 3.0f);
    gMenuLastItem = 3.0f;
    self->mStateFunc = &JoinPageInput;
}

void JoinPageInput(CBehavior* self, CBaseObject*)
{
    using namespace MENU;
    CBaseObject* hud = CurrentHUD();
    float sel = GetSelection();
    UI::IMenuNetwork& network = UI::MenuNetwork();
    const int count = network.ServerCount();
    // The list can shrink between frames: index 3 with two servers left falls back to 0 before
    // GetServer sees it.
    if (count <= 0 || gServerIndex < 0 || gServerIndex >= count)
        gServerIndex = 0;
    UI::SServerSummary server;
    if (count <= 0)
    {
        SetItemText(hud, "ServerValue", "No Servers");
        SetItemText(hud, "ServerInfo", "");
    }
    else
    {
        server = network.GetServer(static_cast<unsigned>(gServerIndex));
        SetItemText(hud, "ServerValue", RightAlign(server.address, 15));
        SetItemText(hud, "ServerInfo", ServerDetails(server));
    }

    const bool action = KeyDown(KEY_ENTER) || (KeyDown(KEY_SPACE) && !gJoinStarted);
    if (action)
    {
        if (!gMenuKeysReleased)
            return;
        if (sel == gMenuLastItem)
            self->mStateFunc = &HostJoinPageInit;
        else if (sel == gMenuLastItem - 1.0f && count > 0 && !network.Connected())
        {
            // Reached only with a server listed and no connection up, so another press while
            // connected starts nothing.
            gJoinStarted = network.Join(server.address, HOST_PORT, CLIENT_PORT);
            DebugLine((gJoinStarted ? "Joined: " : "Failed to join: ") + server.address);
            KeepNetwork();
        }
        gMenuKeysReleased = false;
        return;
    }
    if (KeyDown(KEY_UP))
    {
        if (gMenuKeysReleased)
            sel -= 1.0f;
        // From 1, Up gives 0 and wraps to 3, where the button selector replaces the address one.
        // From 3 it gives 2, also a button, so nothing is switched.
        if (sel <= 0.0f)
        {
            sel = gMenuLastItem;
            SwitchMenuPage(hud, gSelectorName, "SelectorButton");
        }
        else if (sel == 1.0f)
            SwitchMenuPage(hud, gSelectorName, "SelectorIP");
    }
    else if (KeyDown(KEY_DOWN))
    {
        if (gMenuKeysReleased)
            sel += 1.0f;
        // The mirror case: 3 + 1 wraps to 1 and the address selector, 1 + 1 gives 2, the first
        // button. A held key leaves sel as it was and at most repeats the same switch.
        if (sel > gMenuLastItem)
        {
            sel = 1.0f;
            SwitchMenuPage(hud, gSelectorName, "SelectorIP");
        }
        else if (sel == gMenuLastItem - 1.0f)
            SwitchMenuPage(hud, gSelectorName, "SelectorButton");
    }
    else if (KeyDown(KEY_RIGHT) || KeyDown(KEY_LEFT))
    {
        // Left and Right change the server whichever item is selected; Left wins when both are
        // down.
        if (gMenuKeysReleased && count > 0)
            gServerIndex = WrapIndex(gServerIndex, KeyDown(KEY_LEFT) ? -1 : 1, count);
    }
    else
    {
        // The return matters: falling through would clear the latch just set, and no later press
        // would count.
        gMenuKeysReleased = true;
        return;
    }
    SetSelection(sel);
    gMenuKeysReleased = false;
}
}
