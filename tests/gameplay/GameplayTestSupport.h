/*
 * Sets up gameplay tests that run without a window, a real network or real time. The fixture
 * writes a small level to disk, loads it through the object manager and then moves it on one frame
 * at a time when a test asks. A test that needs a network role creates the fake link before the
 * calls whose messages it wants to see. What the game sends is then kept in order, and what the
 * test queues is handed out when the game asks for it. The manager, the teams and the installed
 * link are shared state, so they are undone when a test ends.
 */
#pragma once
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/Teams.h"
#include "physics/PhysicsEngine.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

namespace GAMEPLAY_TEST
{
// The master timer with a frame time the test chooses.
class CDrivenClock
{
public:
    explicit CDrivenClock(double dt = 0.02) : mTimer("World Timer") { Set(dt); }
    void Set(double dt) { mTimer.SetValue(dt); }

private:
    TIMER::CGameTimer mTimer;
};

// A network seam that records what is sent and hands out queued messages,
// installed for the test's lifetime.
class CFakeNetworkLink : public CORE::INetworkLink
{
public:
    // The destructor installs null instead of an earlier link, so links must not be nested: when
    // an inner one ends, the outer one is no longer installed.
    explicit CFakeNetworkLink(CORE::TNetworkRole role) : mRole(role) { CORE::SetNetworkLink(this); }
    ~CFakeNetworkLink() override { CORE::SetNetworkLink(nullptr); }

    CORE::TNetworkRole Role() const override { return mRole; }
    int SessionState() const override { return 0; }
    void Send(const CORE::SGameMessage& message) override { mSent.push_back(message); }
    // Looks for the oldest message that fits both the object and the type. With a burst and a
    // removal queued for object 500, asking for the removal takes the second and leaves the burst
    // waiting. When nothing fits, out stays as it was.
    bool Receive(std::uint32_t objectId, int type, CORE::SGameMessage& out) override
    {
        for (auto it = mInbox.begin(); it != mInbox.end(); ++it)
            if (it->first == objectId && it->second.type == type)
            {
                // Copied out before the erase, which makes the iterator invalid.
                out = it->second;
                mInbox.erase(it);
                return true;
            }
        return false;
    }

    void Deliver(std::uint32_t objectId, const CORE::SGameMessage& m) { mInbox.emplace_back(objectId, m); }
    int CountSent(int type) const
    {
        int n = 0;
        for (const CORE::SGameMessage& m : mSent)
            n += m.type == type;
        return n;
    }
    // Searches from the back for the newest match. The pointer leads into mSent, so a later Send
    // may move the vector and leave it dangling; read the message before running more frames.
    const CORE::SGameMessage* LastSent(int type) const
    {
        for (auto it = mSent.rbegin(); it != mSent.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }

    CORE::TNetworkRole mRole;
    std::vector<CORE::SGameMessage> mSent;
    std::deque<std::pair<std::uint32_t, CORE::SGameMessage>> mInbox;
};

// Ids travel as doubles like every other value, which is exact because a double holds any 32-bit
// integer.
inline CORE::SGameMessage Message(int type, std::initializer_list<double> values)
{
    CORE::SGameMessage m(type);
    for (double v : values)
        m.Add(v);
    return m;
}
}

namespace GAMEPLAY_TEST
{
inline void WriteFile(const std::string& path, const std::string& text)
{
    // An output stream does not create missing folders, so they are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A headless race level: one flat cell of ground and paint over 200 x 200
// units, the paint spray, and the paint shot's and the flare's templates.
class CRaceLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // copy_file without options throws if its target exists, so the working folder has to be
        // fresh for each test.
        std::filesystem::copy_file(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt",
                                   "physicstemplates.obt");
        std::filesystem::create_directories("data");
        std::filesystem::rename("physicstemplates.obt", "data/physicstemplates.obt");
        WriteFile("data/setup.dat", "[x]\n[unused]\n[data/levels.obt]\n[Race]\n");
        // The files lead to one another: the setup names this list, and the list names the
        // template and object files. The objects then pick their looks by the names in the
        // template file, such as "Flat", so a name must be changed in both.
        WriteFile("data/levels.obt", "[RLV [LVL [BAS \"Race\" N A] \"data/race/t.obt\" \"data/race/o.obt\" \"\" 0 ] (8 2) ]\n");
        WriteFile("data/race/t.obt",
              "[HMP [GRA [BAS \"Flat\" N A] \"\" (1,1,1,1) \"\" 0 0] 200 200 \"\" \"\" (1,1,1) 4]\n"
              "[HMP [GRA [BAS \"FlatPaint\" N A] \"\" (0,0,0,0) \"\" 0 1] 200 200 \"\" \"\" (1,1,1) 4]\n"
              "[PAR [GRA [BAS \"Spray\" N A] \"\" (1,1,1,1) \"\" 0 1] 40 0.8 0.5]\n"
              "[GRA [BAS \"ShotLook\" N A] \"\" (1,1,1,1) \"\" 0 0]\n");
        WriteFile("data/race/o.obt",
              "[GWO [BAS \"Game World\" N A] (0,0,0,1) (1,1,1,1) (0,1,0,0) \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Ground Map\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"Flat\" \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Paint Map\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"FlatPaint\" \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"Paint Particle System\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"\" \"Spray\" \"\" \"\"]\n"
              "\t[WOR [GAM [BAS \"PaintTemplate\" P N] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"PaintShot\" \"ShotLook\" \"\" \"\"]\n"
                  "\t[WOR [GAM [BAS \"FlareTemplate\" P N] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0] \"Flare\" \"ShotLook\" \"\" \"\"]\n"
              "[BAS \"Collision Surfaces\" N A]\n");
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        PumpUntilLevelLoaded(mManager);
        // The cast gives null for another kind of level, and the assertion then ends SetUp.
        // GoogleTest skips the test body in that case but still runs TearDown.
        mLevel = dynamic_cast<MANAGER::CRaceLevel*>(mManager->mCurrentLevel);
        ASSERT_TRUE(mLevel && mLevel->IsLoaded());
        ASSERT_NE(mLevel->mGroundMap, nullptr);
        ASSERT_NE(mLevel->mPaintMap, nullptr);
        ASSERT_NE(mLevel->mPaintParticles, nullptr);
        ASSERT_NE(PHYSICS::CPhysicsEngine::Instance, nullptr);
        const BEHAVIOR::TColor colors[] = {BEHAVIOR::TColor(1, 0, 0), BEHAVIOR::TColor(0, 0, 1)};
        BEHAVIOR::SetUpTeams(2, colors, 2);
        TakeDebugText();
    }
    void TearDown() override
    {
        delete mShooter;
        delete CObjectManager::sManager;
        BEHAVIOR::ResetTeams();
        TakeDebugText();
    }

    // One frame of the level and the physics at a fixed frame time.
    void Frame()
    {
        // The time is set before both updates, so the level and the physics work with the same
        // step; 50 frames make one second.
        TIMER::CGameTimer::pWorldTimer->SetValue(0.02);
        mLevel->Update();
        PHYSICS::CPhysicsEngine::Instance->Update();
        mManager->Clean();
    }

    // The shooter is not linked into the game world, so the fixture owns and deletes it. Call this
    // once per test, because a second call would lose the first car.
    CWorldObject* Shooter()
    {
        mShooter = new CWorldObject("Car", {0, 30, 0});
        mShooter->mFlags["Team"] = 0.0f;
        ID::CIDManager::Instance().AcquireID(mShooter, ID::ID_OTHER);
        return mShooter;
    }

    CScopedTempDir mDir{"race_level"};
    CObjectManager* mManager = nullptr;
    MANAGER::CRaceLevel* mLevel = nullptr;
    CWorldObject* mShooter = nullptr;
};
}
