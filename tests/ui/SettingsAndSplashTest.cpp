/*
 * Checks how the options page saves its settings, how the credits file is read and how the splash
 * screens are timed. The options tests work on real files: they compare the edited values with the
 * ones the page opened with, then read the files back. The splash tests run no level for the
 * splash itself; they clone a registered behavior, give it an image and call Step with a chosen
 * dt, so eight seconds of fading take no real time.
 */
#include "core/GameTimer.h"
#include "render/Surface.h"
#include "tests/ui/UITestSupport.h"
#include "core/BehaviorRegistry.h"
#include "ui/MenuPages.h"
#include "ui/OptionsSettings.h"
#include "ui/SplashBehavior.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace BEHAVIOR;
using namespace BEHAVIOR::MENU;

namespace
{
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OptionsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UITEST::Write("Data/sfx.txt", "8 6 0");
        UITEST::Write("Data/graphics/graphicsinit.dat", "TITLE: [Own Title]\nRESOLUTION: [800,600]\nFULLSCREEN: [0]\n\n"
                                                        "WIREFRAME: [1 0]\n\nSHADERS: [data/own.obt] 1\n"
                                                        "RESOURCES: [data/res.obt]\n");
        // These opening values are what SaveOptions compares against; they are set by hand and
        // have to agree with the files written above.
        mOpening.sfx = 8;
        mOpening.music = 6;
        mOpening.width = 800;
        mOpening.height = 600;
        mOpening.shaders = true;
    }
    SOptionsSaved Save(const SOptionValues& now)
    {
        // The current values come first and the opening ones second. Swapping them would still
        // find the differences but write the old values.
        return SaveOptions(now, mOpening, "Data/sfx.txt", "Data/graphics/graphicsinit.dat");
    }
    CScopedTempDir mDir{"options"};
    SOptionValues mOpening;
};

TEST_F(OptionsFiles, WritesOnlyWhatChangedAndKeepsTheRestAsItWas)
{
    struct SCase
    {
        const char* what;
        SOptionValues now;
        bool sound, graphics, reload;
        const char* sfx;
        const char* resolutionLine;
    };
    SOptionValues base = mOpening;
    SOptionValues quieter = base, jukebox = base, bigger = base, full = base, noShaders = base, nearly = base;
    quieter.sfx = 7;
    jukebox.jukebox = true;
    bigger.width = 1024;
    bigger.height = 768;
    full.fullscreen = true;
    noShaders.shaders = false;
    // This is not equal to 6, so the sound file is written again, but the volume is rounded and
    // the text stays 8 6 0.
    nearly.music = 6.0000004f; // a volume read back from 0.6 x 10
    const std::vector<SCase> cases = {
        {"nothing", base, false, false, false, "8 6 0", "RESOLUTION: [800,600]"},
        {"sfx", quieter, true, false, false, "7 6 0", "RESOLUTION: [800,600]"},
        {"jukebox", jukebox, true, false, false, "8 6 1", "RESOLUTION: [800,600]"},
        {"size", bigger, false, true, true, "8 6 0", "RESOLUTION: [1024,768]"},
        {"full screen", full, false, true, true, "8 6 0", "RESOLUTION: [800,600]"},
        {"shaders only", noShaders, false, true, false, "8 6 0", "RESOLUTION: [800,600]"},
        {"rounded volume", nearly, true, false, false, "8 6 0", "RESOLUTION: [800,600]"},
    };
    for (const SCase& c : cases)
    {
        // SetUp runs again for each case, because the previous one may have changed the files.
        SetUp();
        const SOptionsSaved saved = Save(c.now);
        EXPECT_EQ(saved.wroteSound, c.sound) << c.what;
        EXPECT_EQ(saved.wroteGraphics, c.graphics) << c.what;
        EXPECT_EQ(saved.reloadRequested, c.reload) << c.what;
        EXPECT_FALSE(saved.failed) << c.what;
        EXPECT_EQ(Read("Data/sfx.txt"), c.sfx) << c.what;
        const std::string graphics = Read("Data/graphics/graphicsinit.dat");
        EXPECT_NE(graphics.find(c.resolutionLine), std::string::npos) << c.what;
        // What the page does not change stays as the engine read it.
        for (const char* kept : {"TITLE: [Own Title]", "WIREFRAME: [1 0]", "SHADERS: [data/own.obt]",
                                 "RESOURCES: [data/res.obt]"})
            EXPECT_NE(graphics.find(kept), std::string::npos) << c.what << ": " << kept;
        // No temporary file may be left beside the settings after a save.
        EXPECT_FALSE(std::filesystem::exists("Data/sfx.txt.tmp"));
    }
}

TEST_F(OptionsFiles, TheReloadComesOnlyAfterBothFilesWereWritten)
{
    SOptionValues now = mOpening;
    now.sfx = 3;
    now.width = 1024;
    now.height = 768;
    // Both files have changes to save here, but the graphics file cannot be created, so the new
    // size must not lead to a reload.
    std::filesystem::remove_all("Data/graphics");
    UITEST::Write("Data/graphics", ""); // a file where the folder should be
    const SOptionsSaved saved = Save(now);
    EXPECT_TRUE(saved.wroteSound);
    EXPECT_FALSE(saved.wroteGraphics);
    EXPECT_FALSE(saved.reloadRequested);
    // Volumes are rounded to the nearest whole number: 9.6 becomes 10 and 0.2 becomes 0. The last
    // figure is the jukebox switch.
    EXPECT_EQ(SoundSettingsText(9.6f, 0.2f, false), "10 0 0");
}

// The text is split at line feeds and each piece gets one back, so a file that ends in a line feed
// gains an empty last line. Carriage returns are dropped, and a missing file gives an empty text.
TEST(CreditsFile, LinesEachEndWithALineFeed)
{
    CScopedTempDir dir("credits");
    struct SCase
    {
        const char* file;
        std::string expected;
    };
    const std::string longLine(1500, 'x');
    const std::vector<SCase> cases = {
        {"a\nb\n", "a\nb\n\n"},
        {"a\nb", "a\nb\n"},
        {"a\r\nb\r\n", "a\nb\n\n"},
        {nullptr, ""},
    };
    for (const SCase& c : cases)
    {
        std::filesystem::remove("credits.txt");
        if (c.file)
            UITEST::Write("credits.txt", c.file);
        EXPECT_EQ(ReadCreditsText("credits.txt"), c.expected) << (c.file ? c.file : "missing");
    }
    UITEST::Write("credits.txt", longLine + "\nafter\n");
    // A line of 1500 characters is cut to 1023, and reading stops there: the line after it does
    // not appear.
    EXPECT_EQ(ReadCreditsText("credits.txt"), std::string(1023, 'x') + "\n");
}

class Splash : public UITEST::CMenuFixture
{
protected:
    // A splash of that key on an image of its own, run for its first frame.
    void Make(const char* key)
    {
        mImage = new GRAPHICS::COSurface("Image", 10, 10);
        mOwner = std::make_unique<CHUDObject>("Splash", MATH::SVector2<float>(0, 0));
        mOwner->LinkNewChildren(mImage);
        mSplash.reset(dynamic_cast<CSplashFadeBehavior*>(GetBehavior(key)->Clone()));
        ASSERT_TRUE(mSplash);
        // Calling the state function once by hand does the work of the splash's first frame, which
        // makes the image fully transparent.
        mSplash->mStateFunc(mSplash.get(), mOwner.get());
        // A test may call Make twice, so the switch asked for by the previous splash is cleared;
        // otherwise RunUntilSwitch would return 0 at once.
        mManager->mSwitchPending = false;
        mManager->mNextLevel.clear();
    }
    // Runs frames of dt until the switch is asked for; the time it took.
    float RunUntilSwitch(float dt)
    {
        float t = 0;
        // The limit of 30 seconds ends the loop if a splash never asks for its switch; the time
        // check in the test then fails.
        while (!mManager->mSwitchPending && t < 30)
        {
            mSplash->Step(mOwner.get(), dt, false, false);
            t += dt;
        }
        return t;
    }
    GRAPHICS::COSurface* mImage = nullptr;
    std::unique_ptr<CHUDObject> mOwner;
    std::unique_ptr<CSplashFadeBehavior> mSplash;
};

TEST_F(Splash, FadesInHoldsFadesOutAndSwitchesOnTime)
{
    Make("ZembraSplashFade");
    EXPECT_EQ(mImage->mColor.w, 0.0f);
    const float dt = 0.025f;
    for (int i = 0; i < 20; ++i) // the 0.5 s delay
        mSplash->Step(mOwner.get(), dt, false, false);
    EXPECT_EQ(mImage->mColor.w, 0.0f);
    // 41 steps of 0.025 s make 1.025 s, and the alpha is then about half. The tolerance of 0.03
    // covers the extra step.
    for (int i = 0; i < 41; ++i) // one second into the fade-in
        mSplash->Step(mOwner.get(), dt, false, false);
    EXPECT_NEAR(mImage->mColor.w, 0.5f, 0.03f);
    // The 61 steps already run, 61 x 0.025 = 1.525 s, count towards the total of about 8 s.
    const float total = 1.525f + RunUntilSwitch(dt);
    EXPECT_NEAR(total, 8.0f, 0.1f);
    EXPECT_EQ(mManager->mNextLevel, "Zembra Splash");
    EXPECT_LT(mImage->mColor.w, 0.05f);

    Make("ZembraSplashFade2");
    EXPECT_NEAR(RunUntilSwitch(0.02f), 7.0f, 0.1f);
    EXPECT_EQ(mManager->mNextLevel, "Main Menu");
}

TEST_F(Splash, EnterSkipsAndAReloadPassesOnAtOnce)
{
    Make("ZembraSplashFade");
    // The third argument of Step says that Enter is down, the fourth that the game is reloading.
    mSplash->Step(mOwner.get(), 0.01f, true, false);
    EXPECT_TRUE(mManager->mSwitchPending);
    EXPECT_EQ(mManager->mNextLevel, "Zembra Splash");

    Make("ZembraSplashFade2");
    mSplash->Step(mOwner.get(), 0.01f, false, true);
    EXPECT_TRUE(mManager->mSwitchPending);
    EXPECT_EQ(mManager->mNextLevel, "Main Menu");
    EXPECT_EQ(mImage->mColor.w, 0.0f) << "nothing fades in";

    // The main page clears the reload flag, a splash never does.
    CObjectManager::Reloading_Game = true;
    mSplash->Execute(mOwner.get());
    EXPECT_TRUE(CObjectManager::Reloading_Game);
    Open(&MainMenuInit);
    EXPECT_FALSE(CObjectManager::Reloading_Game);
}
}
