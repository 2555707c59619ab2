#pragma once
// "RoundTimer": counts the local player's car's "Minutes", "Seconds" and
// "Milliseconds" down every frame; once the time is up, the team with the
// largest share of the paint wins, the result shows (the race camera turns
// to the winner when the player lost) and five seconds later the game goes
// back to "Main Menu". The result lives on the race level (its decided car
// and its end delay), so every new race starts undecided and with no delay.
#include "gameplay/Behavior.h"

class CWorldObject;

namespace BEHAVIOR
{
class CRoundTimerBehavior : public CBehavior
{
public:
    CRoundTimerBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority);
    void Execute(CBaseObject* owner) override;
    CBehavior* Clone() override { return new CRoundTimerBehavior(*this); }
};

// "Milliseconds" and "Seconds" 0, "Minutes" = "RoundTime".
void StartRoundTimer(CWorldObject* car);
// Every frame after the time is up: decides the race for `winner` and, five
// seconds after the decision, switches to the menu. Does nothing outside a
// race level or without a local player.
void CheckGameOver(float winner);
// Show the result once; a missing "WinText"/"LoseText" only shows nothing.
void ShowWin(CWorldObject* car);
void ShowLose(CWorldObject* car);

// The level the game returns to after a race.
inline constexpr const char* MAIN_MENU_LEVEL = "Main Menu";
}
