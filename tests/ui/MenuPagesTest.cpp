/*
 * Drives the menu pages as a player would: a test opens a page, presses keys, runs frames and
 * reads back the page number, selection, item texts and level parameters. Pages share global
 * state, such as the selection, the last item's number, the selector's name and the level and skin
 * choices, so tests open a page before they change its choices. A page's OK button turns those
 * choices into level parameters and starts a level switch, or hands the request to the network.
 * The multiplayer tests put a recording fake in place of the real network and restore the previous
 * one afterwards.
 */
#include "gameplay/Teams.h"
#include "tests/ui/UITestSupport.h"
#include "ui/MenuNetwork.h"
#include "ui/MenuPages.h"

#include <algorithm>
#include <vector>

using namespace BEHAVIOR;
using namespace BEHAVIOR::MENU;
using UITEST::CMenuFixture;

namespace
{
class MenuPages : public CMenuFixture
{
};

TEST_F(MenuPages, MainPageSelectorWalksWrapsAndMovesOncePerPress)
{
    EXPECT_EQ(Page(), PAGE_MAIN);
    EXPECT_TRUE(Shown("SinglePlayer") && Shown("Exit") && Shown("Background") && Shown("SelectorButton"));
    EXPECT_FALSE(Shown("LevelValue") || Shown("SelectorText"));
    EXPECT_EQ(Position("Options"), 3.0f);
    EXPECT_EQ(gMenuLastItem, 4.0f);
    EXPECT_EQ(Selection(), 1.0f);

    // Held for many frames: one step only.
    mManager->mKeys[KEY_DOWN] = 1;
    for (int i = 0; i < 10; ++i)
        Frame();
    mManager->mKeys[KEY_DOWN] = 0;
    // The release needs a frame of its own to be noticed before the next key press counts.
    Frame();
    EXPECT_EQ(Selection(), 2.0f);
    // The selected button takes the selector.
    Find("MultiPlayer")->mPosition = MATH::SVector2<float>(321, 123);
    Frame();
    EXPECT_EQ(Find("SelectorButton")->mPosition.x, 321.0f);

    struct SStep
    {
        int key;
        float expected;
    };
    // The steps start from item 2: Up to 1, Up again wraps to the last item 4, Down wraps to 1,
    // then 2.
    for (const SStep& s : std::vector<SStep>{{KEY_UP, 1}, {KEY_UP, 4}, {KEY_DOWN, 1}, {KEY_DOWN, 2}})
    {
        Press(s.key);
        EXPECT_EQ(Selection(), s.expected) << s.key;
    }
}

TEST_F(MenuPages, EachMainButtonOpensItsPageAndExitQuits)
{
    struct SCase
    {
        float position;
        int page;
    };
    for (const SCase& c : std::vector<SCase>{{1, PAGE_SINGLE_PLAYER}, {2, PAGE_HOST_OR_JOIN}, {3, PAGE_OPTIONS}})
    {
        // Each round starts from a freshly opened main page, because the round before has left it
        // for another.
        Open(&MainMenuInit);
        SetSelection(c.position);
        Press(KEY_ENTER);
        Frame();
        EXPECT_EQ(Page(), c.page) << c.position;
    }
    Open(&MainMenuInit);
    SetSelection(4);
    // Space activates an item just as Enter does.
    mManager->mKeys[KEY_SPACE] = 1;
    Frame();
    EXPECT_TRUE(mManager->mQuit);
}

TEST_F(MenuPages, TheKeyThatOpensAPageDoesNotActOnIt)
{
    // Enter held from the main page into the host-or-join page, whose first
    // item (Host) would open the host page.
    SetSelection(2);
    mManager->mKeys[KEY_ENTER] = 1;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Page(), PAGE_HOST_OR_JOIN);
    // The page ignores Enter until it has been seen released; only the fresh press after this
    // frame opens the host page.
    mManager->mKeys[KEY_ENTER] = 0;
    Frame();
    Press(KEY_ENTER);
    Frame();
    EXPECT_EQ(Page(), PAGE_HOST);
}

TEST_F(MenuPages, LevelListSkipsMenusSplashesNetCopiesAndPlainLevels)
{
    Open(&SinglePlayerPageInit);
    ASSERT_EQ(gLevelChoiceCount, 2u);
    EXPECT_EQ(gLevelChoices[0].name, "Four Teams");
    EXPECT_EQ(gLevelChoices[1].name, "Two Teams");
    EXPECT_EQ(gLevelChoices[1].maxPlayers, 4);
    // The last three names show that the match is on part of a name and not on whole words: Menus
    // Track, Splashy and NetRace are refused as well.
    for (const char* name : {"Main Menu", "Title Splash", "Four Teams Net", "Menus Track", "Splashy", "NetRace"})
        EXPECT_FALSE(OffersLevel(name)) << name;
    EXPECT_TRUE(OffersLevel("Test Track"));
}

TEST_F(MenuPages, SinglePlayerPageNumbersItsItemsByTheLevelsTeams)
{
    Open(&SinglePlayerPageInit);
    // Values are padded on the left to eleven characters, so the expected strings carry leading
    // spaces.
    EXPECT_EQ(Text("LevelValue"), " Four Teams");
    EXPECT_EQ(Text("TeamsValue"), "          4");
    EXPECT_TRUE(Shown("Team4ColorValue") && Shown("SelectorText"));
    // Item 1 is the level, then comes one colour per team, then OK and Back. Four teams give OK
    // the number 4 + 2 = 6; two teams give it 4.
    EXPECT_EQ(Position("SinglePlayerOK"), 6.0f);
    EXPECT_EQ(gMenuLastItem, 7.0f);

    Press(KEY_RIGHT); // the two-team level
    EXPECT_EQ(Text("LevelValue"), "  Two Teams");
    EXPECT_FALSE(Shown("Team3ColorText") || Shown("Team3ColorValue") || Shown("Team4ColorValue"));
    EXPECT_EQ(Position("SinglePlayerOK"), 4.0f);
    EXPECT_EQ(gMenuLastItem, 5.0f);
    EXPECT_EQ(Selection(), 1.0f);
    Press(KEY_RIGHT); // wraps to the first
    EXPECT_EQ(Text("LevelValue"), " Four Teams");
    Press(KEY_LEFT); // and back to the last
    EXPECT_EQ(Text("LevelValue"), "  Two Teams");

    // Down onto OK swaps to the button selector, Up from it swaps back.
    Press({KEY_DOWN, KEY_DOWN});
    // Two steps from item 1 end on item 3, the second team's colour, which is still a text item.
    EXPECT_EQ(gSelectorName, "SelectorText");
    Press(KEY_DOWN);
    EXPECT_EQ(Selection(), 4.0f);
    EXPECT_EQ(gSelectorName, "SelectorButton");
    EXPECT_TRUE(Shown("SelectorButton") && !Shown("SelectorText"));
    Press(KEY_UP);
    EXPECT_EQ(gSelectorName, "SelectorText");
}

TEST_F(MenuPages, OkStartsTheChosenLevelWithTheChosenColours)
{
    Open(&SinglePlayerPageInit);
    gSkinChoices = {{0, {"Red", 1, 0, 0}}, {1, {"Blue", 0, 0, 1}}, {2, {"Green", 0, 1, 0}}};
    gSkinChoiceCount = 3;
    // A marker colour in a slot beyond the two teams, to show later that starting the level leaves
    // it alone.
    mManager->mLevelParams.teamColors[2] = MATH::SVector3<float>(0.5f, 0.5f, 0.5f);
    Press(KEY_RIGHT); // two teams
    Press({KEY_DOWN, KEY_RIGHT}); // team 1 skips Blue (team 2's) to Green
    EXPECT_EQ(gTeamSkinChoice[0], 2.0f);
    // From item 2 two steps down reach item 4, the OK button of a two-team level.
    Press({KEY_DOWN, KEY_DOWN, KEY_ENTER});
    // The switch ran at the end of the frame, with the page's parameters.
    EXPECT_EQ(mManager->CurrentLevelName(), "Two Teams");
    EXPECT_EQ(mManager->mLevelParams.teamCount, 2);
    // Team 1 picked Green, so its y channel is 1; team 2 kept Blue, so its z channel is 1.
    EXPECT_EQ(mManager->mLevelParams.teamColors[0].y, 1.0f);
    EXPECT_EQ(mManager->mLevelParams.teamColors[1].z, 1.0f);
    EXPECT_EQ(mManager->mLevelParams.teamColors[2].x, 0.5f) << "a team not in play keeps its colour";
}

// The colour names are drawn in their colour, lifted only as far as it
// takes to read on the dark backdrop; the level still gets the skin's own.
TEST_F(MenuPages, ColourNamesReadOnTheBackdropAndTheLevelKeepsTheSkinColour)
{
    struct SCase
    {
        float r, g, b;
        bool lifted;
    };
    const SCase cases[] = {
        {0, 0, 1, true},    // blue: the one that did not read
        {1, 0, 0, true},    // red: a little
        {0, 0, 0, true},    // black: grey
        {0, 1, 0, false},   // green
        {1, 1, 0, false},   // yellow
        {0.5f, 0.5f, 0.5f, false},
    };
    for (const SCase& c : cases)
    {
        SetItemColourReadable(HUD(), "Team2ColorValue", c.r, c.g, c.b);
        const MATH::SVector4<float> shown = GraphicsOf(Find("Team2ColorValue"))->mColor;
        // The weights add up to 1, so white has a luma of 1. Blue alone has 0.0722 and red 0.2126,
        // both under the 0.3 limit, while green has 0.7152 and needs no lift.
        const float luma = 0.2126f * shown.x + 0.7152f * shown.y + 0.0722f * shown.z;
        // The small allowance is for float rounding when a colour is lifted exactly to the limit.
        EXPECT_GE(luma, 0.3f - 1e-5f) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(shown.w, 1.0f);
        if (!c.lifted)
        {
            EXPECT_EQ(shown.x, c.r);
            EXPECT_EQ(shown.y, c.g);
            EXPECT_EQ(shown.z, c.b);
            continue;
        }
        // Towards white: every channel up, none past 1, the order kept.
        EXPECT_TRUE(shown.x > c.r || c.r == 1.0f);
        // The lifted cases all have no green, so that channel must rise strictly. Blue may already
        // be at 1 and then stays there.
        EXPECT_TRUE(shown.y > c.g && shown.z >= c.b && shown.z <= 1.0f);
        EXPECT_EQ(shown.x >= shown.z, c.r >= c.b);
    }

    Open(&SinglePlayerPageInit);
    gSkinChoices = {{0, {"Red", 1, 0, 0}}, {1, {"Blue", 0, 0, 1}}};
    gSkinChoiceCount = 2;
    Press(KEY_RIGHT); // two teams: the page shows the colours again
    // A linear mix of blue towards white reaches 0.3 at (0.3 - 0.0722) / (1 - 0.0722), about
    // 0.245, which is then also its red channel.
    EXPECT_GT(GraphicsOf(Find("Team2ColorValue"))->mColor.x, 0.2f);
    ASSERT_TRUE(StartSelectedLevel());
    // The parameters hold the skin's plain blue, not the lifted colour shown on the page.
    EXPECT_EQ(mManager->mLevelParams.teamColors[1].x, 0.0f);
    EXPECT_EQ(mManager->mLevelParams.teamColors[1].y, 0.0f);
    EXPECT_EQ(mManager->mLevelParams.teamColors[1].z, 1.0f);
}

// A choice that names no skin must not race in black, the colour of an
// unpainted vertex: the team takes a free skin, or no colour at all.
TEST_F(MenuPages, AChoiceWithoutASkinTakesAFreeOneOrNoColour)
{
    Open(&SinglePlayerPageInit);
    Press(KEY_RIGHT); // two teams
    gSkinChoices = {{0, {"Red", 1, 0, 0}}, {1, {"Blue", 0, 0, 1}}, {2, {"Green", 0, 1, 0}}};
    gSkinChoiceCount = 3;
    // Team 2's choice of 7 names none of the three skins. The search for a free one finds 0 held
    // by team 1 and settles on 1. Entries of teams 3 and 4 do not matter with two teams in play.
    std::copy_n(std::vector<float>{0, 7, 2, 3}.begin(), 4, gTeamSkinChoice);
    ASSERT_TRUE(StartSelectedLevel());
    EXPECT_EQ(gTeamSkinChoice[1], 1.0f) << "the first skin team 1 (Red) does not hold";
    EXPECT_EQ(mManager->mLevelParams.teamColors[1].z, 1.0f);
    EXPECT_FALSE(mManager->mLevelParams.teamColorless[0] || mManager->mLevelParams.teamColorless[1]);

    gSkinChoices.clear();
    gSkinChoiceCount = 0;
    ASSERT_TRUE(StartSelectedLevel());
    // With no skins at all there is nothing to fall back on, so both teams are flagged as having
    // no colour.
    EXPECT_TRUE(mManager->mLevelParams.teamColorless[0] && mManager->mLevelParams.teamColorless[1]);
    const TColor colors[] = {TColor(0, 0, 0), TColor(0, 0, 0)};
    // The colours passed are black, yet neither team counts as coloured: the flags take precedence
    // over the values.
    SetUpTeams(2, colors, 2, mManager->mLevelParams.teamColorless);
    EXPECT_FALSE(IsTeamColorSet(0) || IsTeamColorSet(1));
    // Team settings are global and would otherwise carry over into later tests.
    ResetTeams();
}

TEST_F(MenuPages, ColourPickerSkipsHeldSkinsAndEndsWhenEveryOneIsHeld)
{
    struct SCase
    {
        int skins;
        int teams;
        float start[4];
        int delta;
        float expected;
    };
    // All cases step the first team's choice. In the first, 0 + 1 lands on skin 1, held by team 2,
    // so the step goes on to 2. In the fifth, skin 1 is held by team 2 and skin 0 by team 3, so
    // the search must end after one round and keep the choice. With zero skins there is nothing to
    // step through or wrap around.
    const std::vector<SCase> cases = {
        {3, 2, {0, 1, 2, 3}, +1, 2}, // skips team 2's
        {3, 2, {2, 1, 2, 3}, +1, 0}, // wraps
        {3, 2, {0, 1, 2, 3}, -1, 2}, // wraps backwards
        {3, 2, {2, 1, 2, 3}, -1, 0}, // skips team 2's going down
        {2, 3, {0, 1, 0, 3}, +1, 0}, // every skin held: the choice stays
        {0, 2, {0, 1, 2, 3}, +1, 0}, // no skin at all
        {4, 4, {0, 1, 2, 3}, +1, 0}, // four teams, four skins
    };
    for (const SCase& c : cases)
    {
        // Only the count is set, so the search must rely on it and not on the list of skins.
        gSkinChoiceCount = static_cast<float>(c.skins);
        std::copy(c.start, c.start + 4, gTeamSkinChoice);
        EXPECT_EQ(NextFreeSkin(0, c.delta, c.teams), c.expected) << c.skins << " skins, " << c.teams << " teams";
    }
}

TEST_F(MenuPages, OkWithoutAnyRaceLevelDoesNothing)
{
    Open(&SinglePlayerPageInit);
    // Collecting from a null pointer leaves the list empty, so no level can be started.
    CollectLevelChoices(nullptr);
    EXPECT_FALSE(StartSelectedLevel());
    EXPECT_FALSE(mManager->mSwitchPending);
}

// Stands in for the network: it serves a list the test fills and records what the pages ask for.
// Join reports success, Host reports whatever hostWorks says.
class CFakeNetwork : public UI::IMenuNetwork
{
public:
    int ServerCount() override { return static_cast<int>(servers.size()); }
    // An index past the end gives an empty summary, so a page may ask for a server that has just
    // left the list.
    UI::SServerSummary GetServer(unsigned i) override { return i < servers.size() ? servers[i] : UI::SServerSummary(); }
    bool Connected() override { return false; }
    bool Join(const std::string& address, unsigned short remote, unsigned short local) override
    {
        joined = address + ":" + std::to_string(remote) + ":" + std::to_string(local);
        return true;
    }
    bool Host(unsigned short remote, unsigned short local, int players, int teams) override
    {
        // The request is recorded even when hosting is set to fail, so a test can check the
        // arguments in both cases.
        hosted = std::to_string(remote) + ":" + std::to_string(local) + ":" + std::to_string(players) + ":" +
                 std::to_string(teams);
        return hostWorks;
    }
    std::vector<UI::SServerSummary> servers;
    std::string joined, hosted;
    bool hostWorks = true;
};

class MultiplayerPages : public CMenuFixture
{
protected:
    void SetUp() override
    {
        CMenuFixture::SetUp();
        // The current network is kept so that TearDown can put it back. Without that, the menu
        // would go on pointing at mNetwork after the fixture is destroyed.
        mPrevious = &UI::MenuNetwork();
        UI::SetMenuNetwork(&mNetwork);
    }
    void TearDown() override
    {
        UI::SetMenuNetwork(mPrevious);
        CMenuFixture::TearDown();
    }
    CFakeNetwork mNetwork;
    UI::IMenuNetwork* mPrevious = nullptr;
};

TEST_F(MultiplayerPages, JoinPageBrowsesTheServersAndJoinsTheShownOne)
{
    Open(&JoinPageInit);
    Frame();
    EXPECT_EQ(Text("ServerValue"), "No Servers");
    Press(KEY_ENTER); // nothing to join
    EXPECT_TRUE(mNetwork.joined.empty());

    mNetwork.servers = {{"10.0.0.1", "Four Teams", 4, 2, 1}, {"10.0.0.2", "B", 8, 4, 3}, {"10.0.0.3", "C", 2, 2, 0}};
    Frame();
    // Addresses are padded on the left to fifteen characters, the length of the longest dotted
    // IPv4 address.
    EXPECT_EQ(Text("ServerValue"), "       10.0.0.1");
    EXPECT_EQ(Text("ServerInfo"), "Level: Four Teams\nMax Players: 4\nMax Teams: 2\nPlayers: 1");
    // Left from the first server wraps to the third.
    Press(KEY_LEFT);
    EXPECT_EQ(Text("ServerValue"), "       10.0.0.3");
    Press(KEY_RIGHT);
    EXPECT_EQ(Text("ServerValue"), "       10.0.0.1");
    // Two steps show the third server, index 2. Once the list shrinks to two that index is out of
    // range, and the page falls back to the first.
    Press({KEY_RIGHT, KEY_RIGHT});
    mNetwork.servers.pop_back(); // the shown server expires
    Frame();
    EXPECT_EQ(Text("ServerValue"), "       10.0.0.1");

    Press({KEY_RIGHT, KEY_DOWN});
    EXPECT_EQ(gSelectorName, "SelectorButton");
    Press(KEY_ENTER);
    // The remote port is 8004 and the local one 8002, the mirror image of the pair used for
    // hosting.
    EXPECT_EQ(mNetwork.joined, "10.0.0.2:8004:8002");
    EXPECT_TRUE(mManager->mLevelParams.keepNetwork);
    EXPECT_FALSE(mManager->mSwitchPending) << "the network switches a joining client";
    Press({KEY_DOWN, KEY_ENTER});
    Frame();
    EXPECT_EQ(Page(), PAGE_HOST_OR_JOIN);
}

TEST_F(MultiplayerPages, HostOkHostsAndSwitchesButAFailedHostStays)
{
    Open(&HostPageInit);
    EXPECT_EQ(Page(), PAGE_HOST);
    // Up from the first item wraps to the last one, Back.
    Press({KEY_UP, KEY_ENTER}); // Back goes to the choice page, not the main page
    Frame();
    EXPECT_EQ(Page(), PAGE_HOST_OR_JOIN);

    Open(&HostPageInit);
    // With two teams the items run from 1 to 5: Up wraps to 5, Back, and Up again reaches 4, OK.
    Press({KEY_RIGHT, KEY_UP, KEY_UP}); // the two-team level, its OK button
    EXPECT_EQ(Selection(), 4.0f);
    mNetwork.hostWorks = false;
    Press(KEY_ENTER);
    // The fields are remote port, local port, the level's four players at most and its two teams.
    EXPECT_EQ(mNetwork.hosted, "8002:8004:4:2");
    EXPECT_EQ(mManager->CurrentLevelName(), "Main Menu");
    // A failed attempt must leave no trace: the level, the page and keepNetwork are as before, so
    // the second Enter can simply try again.
    EXPECT_FALSE(mManager->mLevelParams.keepNetwork);
    EXPECT_EQ(Page(), PAGE_HOST);

    mNetwork.hostWorks = true;
    Press(KEY_ENTER);
    EXPECT_EQ(mManager->CurrentLevelName(), "Two Teams");
    EXPECT_EQ(mManager->mLevelParams.teamCount, 2);
}

TEST_F(MenuPages, ControlsAndCreditsShowTheirTextsAndGoBackToTheOptions)
{
    Open(&ControlsPageInit);
    // The length pins the whole text down without repeating it here.
    EXPECT_EQ(Text("Controls").size(), 152u);
    EXPECT_EQ(Text("Controls").substr(0, 16), "Q- Cycle Nozzle\n");
    Press(KEY_ENTER);
    Frame();
    EXPECT_EQ(Page(), PAGE_OPTIONS);
    // The file has to exist before the page opens. The text shown ends with one newline more than
    // the file.
    UITEST::Write("data/credits.txt", "Made by\nThe Tintrace developers\n");
    Open(&CreditsPageInit);
    EXPECT_EQ(Text("CreditsText"), "Made by\nThe Tintrace developers\n\n");
}

TEST_F(MenuPages, OptionsReadEachValueOnItsOwn)
{
    Open(&OptionsPageInit);
    EXPECT_EQ(Text("SFXVolumeValue"), "       10");
    EXPECT_EQ(Text("ResolutionValue"), "  800x600");
    EXPECT_EQ(Text("ShadersValue"), "      OFF");
    EXPECT_EQ(gMenuLastItem, 10.0f);
    // A resolution that does not read keeps the size and turns nothing on;
    // without display modes Right leaves it alone.
    SetItemText(HUD(), "ResolutionValue", "garbage");
    SetSelection(5);
    Press(KEY_RIGHT);
    EXPECT_EQ(Text("ResolutionValue"), "garbage");
    // Four steps from item 5 reach item 9, the OK button.
    Press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN});
    EXPECT_EQ(Selection(), 9.0f);
    EXPECT_EQ(gSelectorName, "SelectorButton");
    Press(KEY_ENTER);
    EXPECT_FALSE(std::filesystem::exists("Data/graphics/graphicsinit.dat"));
    // OK writes no files here and asks for no reload, but the page still returns to the main menu.
    EXPECT_FALSE(std::filesystem::exists("Data/sfx.txt"));
    EXPECT_FALSE(mManager->mReloadRequested);
    Frame();
    EXPECT_EQ(Page(), PAGE_MAIN);

    // Left on the effects volume writes a whole number, and OK saves it.
    std::filesystem::create_directories("Data");
    Open(&OptionsPageInit);
    Press({KEY_LEFT, KEY_LEFT, KEY_LEFT});
    EXPECT_EQ(Text("SFXVolumeValue"), "        7");
    SetSelection(9);
    Press(KEY_ENTER);
    std::ifstream in("Data/sfx.txt");
    std::string saved;
    std::getline(in, saved);
    // The effects volume went from 10 to 7 in three steps and comes first in the file; the 10
    // after it was not changed.
    EXPECT_EQ(saved.substr(0, 5), "7 10 ");
}

TEST_F(MenuPages, MissingItemsAreSkipped)
{
    // A page whose objects are gone still runs and moves on.
    while (CBaseObject* c = HUD()->mChild->mNext)
    {
        // Unlinking first keeps the sibling chain whole, so the loop can read the next sibling
        // again. Only the HUD's first child remains.
        c->Unlink();
        delete c;
    }
    for (TBehaviorFunc init : {&SinglePlayerPageInit, &HostJoinPageInit, &JoinPageInit, &OptionsPageInit,
                               &ControlsPageInit, &CreditsPageInit, &MainMenuInit})
    {
        // Enter may lead to another page, so each round opens its own. Nothing is compared: the
        // test passes if no page fails on an absent item.
        Open(init);
        Press({KEY_DOWN, KEY_RIGHT, KEY_ENTER});
    }
    SUCCEED();
}
}
