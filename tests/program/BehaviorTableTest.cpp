// The behaviour table as the game runs it: after the program has installed
// every folder's classes (the test programs wire the engines at load), each
// key has its own class and its state function. A replacement that goes
// missing leaves a plain prototype without one, which runs without effect.
#include "ai/AIBehavior.h"
#include "core/BehaviorRegistry.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/MainTurretBehavior.h"
#include "gameplay/PaintBehavior.h"
#include "gameplay/PowerupBehavior.h"
#include "gameplay/RoundTimerBehavior.h"
#include "gameplay/SupportBehaviors.h"
#include "gameplay/Teams.h"
#include "gameplay/TurretBehavior.h"
#include "ui/HUDBehaviors.h"
#include "ui/MenuFramework.h"
#include "ui/MenuPages.h"
#include "ui/MenuPresentation.h"
#include "ui/SplashBehavior.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

using namespace BEHAVIOR;

namespace
{
// One expected row of the behaviour table. A row holds no id of its own: its index in the finished
// vector is the id it is looked up by, so the order of the rows is part of what is tested.
struct SKey
{
    std::string key;
    // A type_index can be stored and compared by value, which a type_info cannot. It has no
    // default constructor, so a row cannot be made without naming its class.
    std::type_index type;
    // Null where the class does its work in its own Execute.
    TBehaviorFunc func;
};

// T appears in no parameter, so a caller has to spell it out. typeid(T) needs no object, so naming
// a class here creates none of its behaviours.
template <class T>
SKey Key(const std::string& key, TBehaviorFunc func)
{
    return {key, std::type_index(typeid(T)), func};
}

// Builds the rows in id order: seven fixed keys, three keys for each team, then the remaining
// keys. Moving a row shifts the expected id of each row behind it.
std::vector<SKey> Table()
{
    std::vector<SKey> t = {
        Key<CBehavior>("LocalPlayerGetID", &LocalPlayerGetID),
        Key<CBehavior>("AIPlayerGetID", &AIPlayerGetID),
        Key<CBehavior>("TurretAcquireID", &TurretAcquireID),
        Key<CBehavior>("GetID", &GetID),
        Key<CBehavior>("PlayerFlagsInit", &PlayerFlagsInit),
        Key<CDriverBehavior>("PlayerBehavior", &PlayerBehavior),
        Key<CRoundTimerBehavior>("RoundTimer", nullptr),
    };
    // Teams count from 1 and their three keys are interleaved, not grouped by kind. With the seven
    // rows above at ids 0 to 6, team 1 takes ids 7, 8 and 9, and team 2 starts at 10 with
    // "PlayerAssignTeam2".
    for (int i = 1; i <= MaxTeams; ++i)
    {
        const std::string n = std::to_string(i);
        t.push_back(Key<CTeamBehavior>("PlayerAssignTeam" + n, &PlayerAssignTeam));
        t.push_back(Key<CTeamBehavior>("TurretAssignTeam" + n, &TurretAssignTeam));
        t.push_back(Key<CPercentTeamBehavior>("PercentTeam" + n, nullptr));
    }
    // These rows stand in a second list because their ids come after the last team's. With eight
    // teams the first of them gets id 7 + 3 x 8 = 31.
    const std::vector<SKey> rest = {
        Key<CTeamBehavior>("TurretAssignTeamNeutral", &TurretAssignTeamNeutral),
        Key<CPaintBehavior>("PaintBehavior", &PaintBehavior),
        Key<CPaintBehavior>("PaintSplatBehavior", &PaintSplatBehavior),
        Key<CBehavior>("SplashModel", &SplashModel),
        Key<CPaintBehavior>("FlareBehavior", &FlareBehavior),
        // A turret's shot flies as a paint shot does.
        Key<CTurretShotBehavior>("TurretShotBehavior", &PaintBehavior),
        Key<CMainTurretBehavior>("MainTurret", nullptr),
        Key<CBonusTurretBehavior>("FireRateBonusTurret", nullptr),
        Key<CBonusTurretBehavior>("NumShotsBonusTurret", nullptr),
        Key<CPowerupBehavior>("RefillTankPowerup", &PowerupStart),
        Key<CPowerupBehavior>("SpeedBoostPowerup", &PowerupStart),
        Key<CPowerupBehavior>("ShotgunPowerup", &PowerupStart),
        Key<CPowerupBehavior>("RainPowerup", &PowerupStart),
        Key<CPowerupBehavior>("FlarePowerup", &PowerupStart),
        Key<CPowerupBehavior>("InfinitePaintPowerup", &PowerupStart),
        Key<CBehavior>("LevelInit", &LevelInit),
        Key<CAIBehavior>("EasyAI", nullptr),
        Key<CBehavior>("MagneticGround", &MagneticGround),
        Key<CBehavior>("AutoRight", &AutoRight),
        Key<CBehavior>("Shadowing", &Shadowing),
        Key<CEdgeBufferBehavior>("MaintainEdgeBufferLapCounter", &MaintainEdgeBufferLapCounter),
        Key<CLapCounterBufferBehavior>("MaintainLapCountBuffer", &MaintainLapCountBuffer),
        Key<CRelativePositionBehavior>("MaintainRelativePosition", &MaintainRelativePosition),
        Key<CLapDisplayBehavior>("AttachPlayerToLapCounter", &AttachPlayerToLapCounter),
        Key<CTimerDisplayBehavior>("AttachPlayerToHudTimer", &AttachPlayerToHudTimer),
        Key<CNozzleDisplayBehavior>("AttachPlayerToCurrentNozzle", &AttachPlayerToCurrentNozzle),
        Key<CTimerDisplayBehavior>("AttachPlayerToRoundTimer", &AttachPlayerToRoundTimer),
        Key<CLapCounterBufferBehavior>("AttachLapTimerToLapCounter", &AttachLapTimerToLapCounter),
        Key<CEdgeBufferBehavior>("MaintainLapTimerBuffer", &MaintainLapTimerBuffer),
        Key<CEdgeBufferBehavior>("MaintainPaintMeterBuffer", &MaintainPaintMeterBuffer),
        Key<CPaintMeterBehavior>("PaintMeter", &PaintMeter),
        Key<CHUDScaleImageBehavior>("HUDScaleImage", &HUDScaleImage),
        Key<CBehavior>("MainMenuInput", &MainMenuInput),
        Key<CBehavior>("MainMenuInit", &MainMenuInit),
        Key<CSplashFadeBehavior>("ZembraSplashFade", &ZembraSplashFade),
        Key<CSplashFadeBehavior>("ZembraSplashFade2", &ZembraSplashFade2),
        Key<CSplashFadeBehavior>("ZembraSplashFade3", &ZembraSplashFade3),
        Key<CTextFlashBehavior>("StartTextFlash", &StartTextFlash),
        Key<CMainMenuButtonBehavior>("MainMenuButton", &MainMenuButton),
        Key<CBehavior>("MenuItem", &MenuItem),
        Key<CBehavior>("TextMenuItem", &TextMenuItem),
        Key<CBehavior>("MenuSelector", &MenuSelector),
    };
    // Appending keeps the team rows in the middle. Inserting at the front would move all the ids.
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}
}

TEST(BehaviorTable, EveryKeyHasItsClassAndItsStateFunction)
{
    const std::vector<SKey> table = Table();
    // The total is 7 fixed rows + 3 x 8 team rows + 42 others = 73, so a change to MaxTeams or to
    // the lists needs a new number here. It stops the test at once, because with a wrong row count
    // the comparisons below would pair keys with the wrong ids.
    ASSERT_EQ(table.size(), 73u);
    for (std::uint16_t id = 0; id < table.size(); ++id)
    {
        const SKey& k = table[id];
        CBehavior* proto = GetBehaviorByID(id);
        // A missing prototype ends the test here, since the checks that follow dereference the
        // pointer. The key in the message tells which row it was.
        ASSERT_NE(proto, nullptr) << k.key;
        EXPECT_EQ(proto->mName, k.key) << "id " << id;
        // typeid of the dereferenced pointer gives the class of the object itself, not of the
        // pointer. The match is exact: a row that expects CBehavior also fails when the prototype
        // is of a class derived from it.
        EXPECT_EQ(std::type_index(typeid(*proto)), k.type) << k.key << " is a " << typeid(*proto).name();
        // Rows with a null function are compared too, so a class that should work through its own
        // Execute fails if a state function is set on it.
        EXPECT_EQ(proto->mStateFunc, k.func) << k.key;
    }
    // The loop sees no further than the last expected row. Asking for id 73 catches a behaviour
    // registered beyond it, and checks that an id just past the end gives null.
    EXPECT_EQ(GetBehaviorByID(static_cast<std::uint16_t>(table.size())), nullptr);
}
