/*
 * Plays small race levels frame by frame and checks how a round ends, what is shown for it and how
 * its state is listed as text. A level built from object lines runs one frame to set its cars up,
 * then the tests overwrite the clock flags on the local car and step frames until the level names
 * a winner. The paint counts in gTeamCoverage and the debug text live outside the level, so the
 * tests set the first after the round starts and drain the second before the output they want to
 * read.
 */
#include "gameplay/RoundListing.h"
#include "gameplay/RoundTimerBehavior.h"
#include "gameplay/Teams.h"
#include "render/Camera.h"
#include "render/GameWorld.h"
#include "tests/gameplay/RoundTestLevel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace BEHAVIOR;
using GAMEPLAY_TEST::CRoundTestLevel;
using GAMEPLAY_TEST::WorldObjectLine;

namespace
{
// The local player's car in team 0 with the round timer, and a rival car
// in team 1.
std::string TimedRace()
{
    // Behaviour names count teams from 1 and team indices from 0: PlayerAssignTeam1 gives index 0.
    return WorldObjectLine("Car", "0,0,0", "Car", "LocalPlayerGetID/PlayerFlagsInit/PlayerAssignTeam1/RoundTimer") +
           WorldObjectLine("Rival", "300,0,0", "Car", "AIPlayerGetID/PlayerAssignTeam2");
}

// Starts a round of that many seconds on the local car.
CWorldObject* StartRound(CRoundTestLevel& race, float seconds)
{
    // PlayerFlagsInit writes Minutes = 3 when it first runs. Without this frame it would overwrite
    // the clock set below and the round would last minutes, not seconds.
    race.Frame();
    CWorldObject* car = race.Find("Car");
    if (!car)
        return nullptr;
    car->mFlags["Minutes"] = 0.0f;
    car->mFlags["Seconds"] = seconds;
    car->mFlags["Milliseconds"] = 0.0f;
    return car;
}

// Frames until the race is decided (at most `limit`).
int FramesToDecision(CRoundTestLevel& race, int limit = 1000)
{
    // A race that is already decided gives 0; one that never ends gives `limit`, 25 seconds of
    // play at 0.025 s a frame.
    int frames = 0;
    while (!race.mLevel->mRaceDecided && frames < limit)
    {
        race.Frame();
        ++frames;
    }
    return frames;
}

// A text the HUD lacks counts as not shown, so a false result alone doesn't prove that the text
// exists.
bool Shown(CRoundTestLevel& race, const char* name)
{
    CBaseObject* text = race.mLevel->mHUD->FindChild(name);
    return text && text->IsActive() && text->IsVisible();
}

CGameObject* RaceCameraTarget(CRoundTestLevel& race)
{
    // A failed cast or lookup ends in nullptr, so a missing camera fails the comparison in the
    // test instead of crashing it.
    auto* world = dynamic_cast<GRAPHICS::CGameWorld*>(race.mLevel->mGameWorld);
    auto* camera = world && world->mCameras
                       ? dynamic_cast<GRAPHICS::CTrackingCamera*>(world->mCameras->FindChild("RacerCamera"))
                       : nullptr;
    return camera ? camera->Target() : nullptr;
}
}

TEST(RoundTimer, ALostRoundShowsTheWinnerAndReturnsToTheMenuFiveSecondsLater)
{
    CRoundTestLevel race(TimedRace());
    ASSERT_TRUE(race.Loaded());
    CWorldObject* car = StartRound(race, 2.0f);
    CWorldObject* rival = race.Find("Rival");
    ASSERT_TRUE(car && rival);
    race.Frame();
    // The first frame borrows a whole second, so 2:000 becomes 1:999 and not 1:975.
    EXPECT_EQ(car->mFlags["Seconds"], 1.0f);
    EXPECT_EQ(car->mFlags["Milliseconds"], 999.0f);

    gTeamCoverage.SetCount(1, 50);
    gTeamCoverage.SetCount(0, 10);
    TakeDebugText();
    // Two seconds are 80 frames of 0.025 s; the tolerance of 0.1 s allows four frames either way.
    const int frames = FramesToDecision(race);
    EXPECT_NEAR(frames * 0.025, 2.0, 0.1);
    EXPECT_EQ(race.mLevel->mRaceDecided, rival);
    EXPECT_NE(TakeDebugText().find("You lose. " + rival->mName + " is the winner."), std::string::npos);
    EXPECT_TRUE(Shown(race, "LoseText"));
    EXPECT_FALSE(Shown(race, "WinText"));
    EXPECT_EQ(RaceCameraTarget(race), rival);
    EXPECT_EQ(car->mFlags["Minutes"], 0.0f);
    EXPECT_EQ(car->mFlags["Seconds"], 0.0f);

    int menuFrames = 0;
    while (!race.mManager->mSwitchPending && menuFrames < 1000)
    {
        race.Frame();
        ++menuFrames;
    }
    // Five seconds are 200 frames, and 0.03 leaves room for just one more or less.
    EXPECT_NEAR(menuFrames * 0.025, 5.0, 0.03);
    EXPECT_EQ(race.mManager->mNextLevel, MAIN_MENU_LEVEL);
}

TEST(RoundTimer, ASecondRaceStartsUndecidedAndIsWonWhenEveryShareIsZero)
{
    CRoundTestLevel race(TimedRace());
    ASSERT_TRUE(race.Loaded());
    ASSERT_NE(StartRound(race, 1.0f), nullptr);
    gTeamCoverage.SetCount(1, 50);
    FramesToDecision(race);
    // The player leaves just short of the five seconds.
    for (int i = 0; i < 198; ++i)
        race.Frame();
    ASSERT_FALSE(race.mManager->mSwitchPending);

    race.Restart();
    ASSERT_TRUE(race.Loaded());
    // A winner left from the first race would make FramesToDecision return 0, and a leftover
    // delay, 4.95 s in, would bring the menu up almost at once.
    EXPECT_EQ(race.mLevel->mRaceDecided, nullptr);
    EXPECT_EQ(race.mLevel->mRaceEndDelay, 0.0);
    CWorldObject* car = StartRound(race, 1.0f);
    ASSERT_NE(car, nullptr);
    TakeDebugText();
    // No paint at all: team 0 leads, and that is the player's.
    const int frames = FramesToDecision(race);
    // One second is about 40 frames; more than 30 shows that the clock really ran.
    EXPECT_GT(frames, 30);
    // The 50 counted for team 1 in the first race must be gone by now, or the rival would win.
    EXPECT_EQ(race.mLevel->mRaceDecided, car);
    EXPECT_NE(TakeDebugText().find("Congratulations, you win!"), std::string::npos);
    EXPECT_TRUE(Shown(race, "WinText"));
    race.Frame();
    EXPECT_FALSE(race.mManager->mSwitchPending) << "the menu waits five seconds after this race's result";
}

TEST(RoundTimer, MissingTextsAndMissingPlayersAreSkipped)
{
    {
        // Each level ends with its block, which leaves the last call of this test without a race.
        CRoundTestLevel race(TimedRace(), false);
        ASSERT_TRUE(race.Loaded());
        ASSERT_NE(StartRound(race, 0.5f), nullptr);
        FramesToDecision(race);
        // Tells a decided race from one that merely ran into the frame limit.
        EXPECT_NE(race.mLevel->mRaceDecided, nullptr);
    }
    {
        // A race without a local player: the check has no one to tell.
        CRoundTestLevel race(WorldObjectLine("Rival", "300,0,0", "Car", "AIPlayerGetID/PlayerAssignTeam2"));
        ASSERT_TRUE(race.Loaded());
        race.Frame();
        // The rival carries no RoundTimer, so the check is called directly.
        for (int i = 0; i < 10; ++i)
            CheckGameOver(1.0f);
        EXPECT_EQ(race.mLevel->mRaceDecided, nullptr);
        ShowWin(nullptr);
        ShowLose(nullptr);
    }
    // Outside a race level nothing happens.
    CheckGameOver(0.0f);
}

TEST(RoundListing, ListsTheTimeTheSharesTheTurretsThePadsAndTheResult)
{
    EXPECT_EQ(RoundStateLines(), std::vector<std::string>{"No race is running."});
    CRoundTestLevel race(TimedRace() +
                         WorldObjectLine("Gun", "0,20,0", "Turret", "TurretAcquireID/TurretAssignTeam2/MainTurret") +
                         WorldObjectLine("Pad", "50,0,0", "PowerupPad", "GetID/RainPowerup"));
    ASSERT_TRUE(race.Loaded());
    CWorldObject* car = StartRound(race, 42.0f);
    ASSERT_NE(car, nullptr);
    race.Frame();
    std::string text;
    for (const std::string& line : RoundStateLines())
        text += line + "\n";
    // 42 seconds less the first borrow; the milliseconds are left open.
    EXPECT_NE(text.find("Time left: 0:41:"), std::string::npos) << text;
    // A clock set from the console to what no int holds lists as zero.
    for (float bad : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()})
    {
        // Converting such a float to int is undefined in C++, so the listing has to catch it
        // first. `text` was filled before, so the checks below still see the good clock.
        for (const char* flag : {"Minutes", "Seconds", "Milliseconds"})
            car->mFlags[flag] = bad;
        EXPECT_EQ(RoundStateLines().front(), "Time left: 0:00:000") << bad;
    }
    // With no paint the total is zero too, and the share must still list as a number.
    EXPECT_NE(text.find("Team 0 share: 0.00%"), std::string::npos) << text;
    EXPECT_NE(text.find("Team 1 share: 0.00%"), std::string::npos) << text;
    EXPECT_NE(text.find("(MainTurret): Team 1, alignment 0.00 1.00"), std::string::npos) << text;
    EXPECT_NE(text.find("(RainPowerup): available"), std::string::npos) << text;
    EXPECT_NE(text.find("Result: undecided"), std::string::npos) << text;
}
