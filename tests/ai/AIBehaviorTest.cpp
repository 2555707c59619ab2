/*
 * Checks the AI behavior at three points: its registry entry, the reading of its files on the
 * first frame, and one frame of choosing a target and driving. The tests work on clones of a local
 * prototype and share process-wide state, namely the debug text and the id manager, which they
 * empty before relying on it.
 */
#include "ai/AIBehavior.h"
#include "core/BehaviorRegistry.h"
#include "core/GameTimer.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "input/Input.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using V = MATH::SVector3<float>;

namespace
{
std::unique_ptr<BEHAVIOR::CAIBehavior> CloneOf(BEHAVIOR::CAIBehavior& prototype)
{
    return std::unique_ptr<BEHAVIOR::CAIBehavior>(static_cast<BEHAVIOR::CAIBehavior*>(prototype.Clone()));
}

// The target is relative to the working directory, so each test makes its temporary directory
// first. copy_file throws if the target already exists.
void CopyShippedAIFiles()
{
    std::filesystem::create_directories("Data/AI");
    for (const char* f : {"aisettings.txt", "nnweights.txt"})
        std::filesystem::copy_file(std::string(TT_RUNTIME_DIR) + "/data/ai/" + f, std::string("Data/AI/") + f);
}
}

TEST(AIBehavior, TheRegistrysEasyAIIsTheAIDriverInItsSlot)
{
    auto* ai = dynamic_cast<BEHAVIOR::CAIBehavior*>(BEHAVIOR::GetBehavior("EasyAI"));
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(BEHAVIOR::GetBehaviorID("EasyAI"), 47);
    EXPECT_EQ(ai->mPriority, 0);
    EXPECT_EQ(ai->mStateFunc, nullptr);
}

TEST(AIBehavior, TheFilesAreReadOnTheFirstFrameAndEveryCloneSharesWhatWasRead)
{
    CScopedTempDir dir("aibehavior");
    CopyShippedAIFiles();
    // Discards earlier output, so the next check sees only what construction and cloning wrote.
    TakeDebugText();
    BEHAVIOR::CAIBehavior prototype("EasyAI");
    auto a = CloneOf(prototype);
    EXPECT_EQ(TakeDebugText(), "");  // nothing read while the registry and the level are built
    std::filesystem::remove_all("Data");
    // The files are gone before the first frame: the shipped defaults, random weights.
    CWorldObject car("Car", V(0, 0, 0));
    a->Execute(&car);
    const std::string said = TakeDebugText();
    EXPECT_NE(said.find("no settings file"), std::string::npos);
    EXPECT_NE(said.find("no weights file"), std::string::npos);
    EXPECT_EQ(a->GetSettings().mNetwork.mNeuronsPerHiddenLayer, 12u);
    auto b = CloneOf(*a);
    // This clone comes from the prototype, which never ran a frame itself, so equal controls show
    // sharing across the whole family and not just a copy taken from a.
    auto c = CloneOf(prototype);
    EXPECT_EQ(TakeDebugText(), "");  // read once
    EXPECT_EQ(a->GetControls(), b->GetControls());
    EXPECT_EQ(a->GetControls(), c->GetControls());
    EXPECT_EQ(a->GetControls()->mName, "AIInput");
    EXPECT_EQ(a->HeldDriver(), a->GetDriverBehavior());
    ASSERT_NE(a->GetDriverBehavior(), nullptr);
    // The controls are shared, but each clone has a driver of its own.
    EXPECT_NE(a->GetDriverBehavior(), b->GetDriverBehavior());
}

TEST(AIBehavior, AFrameChoosesATurretDrivesThroughItsOwnDriverAndSkipsProbesWithoutABody)
{
    CScopedTempDir dir("aibehavior2");
    CopyShippedAIFiles();
    BEHAVIOR::CAIBehavior prototype("EasyAI");
    auto ai = CloneOf(prototype);
    ID::CIDManager& ids = ID::CIDManager::Instance();
    // Clears ids left by other tests, so the car and the turret are the only candidates.
    ids.Reset();
    CWorldObject car("Car", V(0, 0, 0));
    car.mFlags["Team"] = 0.0f;
    CWorldObject turret("Turret", V(0, 0, 300));
    turret.mFlags["Team"] = 8.0f;
    ASSERT_NE(ids.AcquireID(&car, ID::ID_AI_PLAYER), 0u);
    ASSERT_NE(ids.AcquireID(&turret, ID::ID_TURRET), 0u);
    // Something near on the right would make the AI fire if it probed.
    ai->Execute(&car);
    EXPECT_TRUE(ai->GetTarget().IsChasing());
    EXPECT_EQ(ai->GetTarget().mTargetPoint, V(0, 0, 300));
    ASSERT_NE(ai->GetDriverBehavior(), nullptr);
    EXPECT_EQ(ai->GetDriverBehavior()->GetInput(), ai->GetControls());
    // Standing, the turret ahead: the trained net accelerates.
    EXPECT_EQ(ai->GetControls()->mControls[INPUT::CONTROL_ACCELERATE], 1);
    EXPECT_EQ(ai->GetControls()->mControls[INPUT::CONTROL_FIRE_PAINT], 0);
    ai->Execute(nullptr);  // no owner: nothing
    // The manager was given the addresses of two locals, so it is emptied before they go out of
    // scope.
    ids.Reset();
}
