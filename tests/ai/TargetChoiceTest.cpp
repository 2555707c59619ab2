/*
 * Drives the AI's target choice frame by frame against a small registry of cars and turrets,
 * without a level. A driver with no target picks one at random, unheld turrets before those of
 * other teams. While chasing it follows the turret's position, and it lets go when its own team
 * takes the turret, the turret dies, or crowding makes it reconsider. Replacing mChoice with a
 * fresh one forces a new pick on the next frame.
 */
#include "ai/TargetChoice.h"
#include "core/IDManager.h"
#include "core/WorldObject.h"
#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using V = MATH::SVector3<float>;

namespace
{
constexpr float NoTeam = 8.0f;

class TargetChoiceTest : public ::testing::Test
{
protected:
    // mObjects owns the object, and the tests work with raw pointers to it. Acquiring an id also
    // puts it into the name, where IdOf reads it back.
    CWorldObject* Add(const std::string& name, V position, float team, int kind)
    {
        mObjects.push_back(std::make_unique<CWorldObject>(name, position));
        CWorldObject* obj = mObjects.back().get();
        obj->mFlags["Team"] = team;
        EXPECT_NE(mIds.AcquireID(obj, kind), 0u);
        return obj;
    }
    CWorldObject* Turret(V position, float team) { return Add("Turret", position, team, ID::ID_TURRET); }
    CWorldObject* Car(V position, float team) { return Add("Car", position, team, ID::ID_AI_PLAYER); }

    // Runs the state machine one frame of dt.
    void Frame(double dt = 0.025) { mChoice.Update(*mOwner, mIds, dt); }

    std::uint32_t IdOf(const CWorldObject* obj) const { return ID::GetIDFromName(obj->mName); }

    // Declared before mIds and so destroyed after it: the registry never outlives the objects it
    // lists.
    std::vector<std::unique_ptr<CWorldObject>> mObjects;
    ID::CIDManager mIds;
    AI::STargetChoice mChoice;
    CWorldObject* mOwner = nullptr;
};
}

TEST_F(TargetChoiceTest, UnheldTurretsFirstThenThoseOfOtherTeams)
{
    mOwner = Car(V(0, 0, 0), 0.0f);
    std::vector<CWorldObject*> unheld = {Turret(V(100, 0, 0), NoTeam), Turret(V(200, 0, 0), NoTeam),
                                         Turret(V(300, 0, 0), NoTeam)};
    CWorldObject* other1 = Turret(V(400, 0, 0), 1.0f);
    CWorldObject* other2 = Turret(V(500, 0, 0), 2.0f);
    Turret(V(600, 0, 0), 0.0f);  // the owner's team: never chosen
    PLATFORM::Srand(7);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 60; ++i)
    {
        mChoice = AI::STargetChoice();
        Frame();
        ASSERT_TRUE(mChoice.IsChasing());
        seen.insert(mChoice.mTargetID);
        const CWorldObject* t = mIds.GetTurret(mChoice.mTargetID);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(mChoice.mTargetPoint, t->mPosition);
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{IdOf(unheld[0]), IdOf(unheld[1]), IdOf(unheld[2])}));

    // With the three unheld turrets given to the owner's team, only the two held by others remain.
    for (CWorldObject* t : unheld)
        t->mFlags["Team"] = 0.0f;
    seen.clear();
    for (int i = 0; i < 40; ++i)
    {
        mChoice = AI::STargetChoice();
        Frame();
        seen.insert(mChoice.mTargetID);
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{IdOf(other1), IdOf(other2)}));
}

TEST_F(TargetChoiceTest, ATurretTheTeamTakesSendsTheDriverBackToChoosing)
{
    mOwner = Car(V(0, 0, 0), 1.0f);
    CWorldObject* a = Turret(V(100, 5, 0), NoTeam);
    Frame();
    ASSERT_TRUE(mChoice.IsChasing());
    a->mPosition = V(120, 5, 0);
    Frame();
    EXPECT_EQ(mChoice.mTargetPoint, V(120, 5, 0));  // follows the turret
    a->mFlags["Team"] = 1.0f;
    Frame();
    EXPECT_FALSE(mChoice.IsChasing());
    // Losing the target to the own team clears the point; a turret that dies, in the next test,
    // leaves it where it was.
    EXPECT_EQ(mChoice.mTargetPoint, V(0, 0, 0));
    // Every turret the team's: no candidate, the driver keeps choosing.
    for (int i = 0; i < 3; ++i)
    {
        Frame();
        EXPECT_FALSE(mChoice.IsChasing());
        EXPECT_EQ(mChoice.mTargetPoint, V(0, 0, 0));
    }
    CWorldObject* b = Turret(V(-50, 0, 0), 3.0f);
    Frame();
    EXPECT_TRUE(mChoice.IsChasing());
    EXPECT_EQ(mChoice.mTargetID, IdOf(b));
}

TEST_F(TargetChoiceTest, ATurretThatDiesIsDroppedWithoutBeingTouched)
{
    mOwner = Car(V(0, 0, 0), 1.0f);
    CWorldObject* a = Turret(V(100, 0, 0), NoTeam);
    Frame();
    ASSERT_TRUE(mChoice.IsChasing());
    mIds.Unregister(a);
    // The turret was added last, so this destroys it and leaves the owner alive. From here a read
    // through the old pointer would touch freed memory, so the driver has to go by the id.
    mObjects.pop_back();
    Frame();
    EXPECT_FALSE(mChoice.IsChasing());
    EXPECT_EQ(mChoice.mTargetPoint, V(100, 0, 0));
}

TEST_F(TargetChoiceTest, CrowdedDriversReconsiderWithOneChanceInTen)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<V, float>> cars;  // position, team
        bool reconsiders;
    };
    // The near teammate is 50 units away (30 and 40 along the axes), the far one 63.3, so the
    // range ends between them. One teammate is enough; opponents count from two on, even of
    // different teams.
    const Case cases[] = {
        {"alone", {}, false},
        {"a teammate near", {{V(30, 0, 40), 0.0f}}, true},
        {"a teammate just out of range", {{V(63.3f, 0, 0), 0.0f}}, false},
        {"one opponent near", {{V(10, 0, 0), 1.0f}}, false},
        {"two opponents near", {{V(10, 0, 0), 1.0f}, {V(-10, 0, 0), 2.0f}}, true},
    };
    for (const Case& c : cases)
    {
        mObjects.clear();
        mIds.Reset();
        mOwner = Car(V(0, 0, 0), 0.0f);
        for (const auto& [p, team] : c.cars)
            Car(p, team);
        Turret(V(500, 0, 0), NoTeam);
        PLATFORM::Srand(12345);
        int rechosen = 0;
        const int trials = 2000;
        // Each trial needs two frames: the first picks the turret, the second passes the
        // one-second mark and may drop it. About 200 drops in 2000 are expected, with a standard
        // deviation near 13, so the tolerance of 50 leaves room for chance.
        for (int i = 0; i < trials; ++i)
        {
            mChoice = AI::STargetChoice();
            Frame();
            ASSERT_TRUE(mChoice.IsChasing());
            Frame(1.01);  // past the second: the reconsideration runs
            EXPECT_EQ(mChoice.mClock, 0.0);
            rechosen += mChoice.IsChasing() ? 0 : 1;
        }
        if (c.reconsiders)
            EXPECT_NEAR(rechosen / double(trials), 0.1, 0.025) << c.what;
        else
            EXPECT_EQ(rechosen, 0) << c.what;
    }
}

TEST_F(TargetChoiceTest, TheSeededGeneratorMakesTheChoiceRepeatable)
{
    mOwner = Car(V(0, 0, 0), 0.0f);
    for (int i = 0; i < 5; ++i)
        Turret(V(100.0f * i, 0, 0), NoTeam);
    auto draw = [&] {
        std::vector<std::uint32_t> picks;
        // Reseeding inside the lambda starts both runs from the same point; without it the second
        // would continue the first one's sequence.
        PLATFORM::Srand(99);
        for (int i = 0; i < 10; ++i)
        {
            mChoice = AI::STargetChoice();
            Frame();
            picks.push_back(mChoice.mTargetID);
        }
        return picks;
    };
    EXPECT_EQ(draw(), draw());
}
