/*
 * Checks the moving object's frame step, angle wrapping, text commands, and its reading, printing
 * and cloning. Update takes its time step from the global pWorldTimer, so tests that run it first
 * build a CFixedFrameTime, which sets that timer's value and puts the old one back at the end of
 * the test. Tests that compare printed text call TakeDebugText once beforehand to throw away older
 * output.
 */
#include "core/GameObject.h"
#include "core/GameTimer.h"
#include "core/ObjectFile.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace
{
// Makes the master timer publish a fixed frame time for one test.
class CFixedFrameTime
{
public:
    explicit CFixedFrameTime(double dt)
    {
        // mTimer stays null when a master timer already exists, so the destructor frees only a
        // timer made here. The read through pWorldTimer below relies on the timer's constructor
        // having registered itself there.
        if (!TIMER::CGameTimer::pWorldTimer)
            mTimer = new TIMER::CGameTimer("World Timer");
        mOld = TIMER::CGameTimer::pWorldTimer->GetValue();
        TIMER::CGameTimer::pWorldTimer->SetValue(dt);
    }
    ~CFixedFrameTime()
    {
        // Must come before the delete, since pWorldTimer can be the very timer freed below.
        TIMER::CGameTimer::pWorldTimer->SetValue(mOld);
        if (mTimer)
        {
            delete mTimer;
            // Without this the next CFixedFrameTime would find a non-null pointer to freed memory
            // and make no timer of its own.
            TIMER::CGameTimer::pWorldTimer = nullptr;
        }
    }

private:
    TIMER::CGameTimer* mTimer = nullptr;
    double mOld = 0.0;
};

// Counts into an int of the test, which must outlive the child; the test needs no pointer to the
// child itself.
struct SCountingChild : public CBaseObject
{
    explicit SCountingChild(int* count) : CBaseObject("child"), mCount(count) {}
    void Update() override { ++*mCount; }
    int* mCount;
};
}

TEST(GameObject, SemiImplicitEulerStepWithTheMasterFrameTime)
{
    CFixedFrameTime dt(0.025);
    CGameObject obj("falling", MATH::SVector3<float>(1.0f, 2.0f, 3.0f));
    obj.mAcceleration = MATH::SVector3<float>(0.0f, -10.0f, 0.0f);
    obj.mAngularAcceleration = MATH::SVector3<float>(4.0f, 0.0f, 0.0f);
    obj.mScaleRate = 2.0f;
    int childUpdates = 0;
    obj.LinkNewChildren(new SCountingChild(&childUpdates));

    obj.Update();

    // The new velocity moves the object in the same frame.
    EXPECT_FLOAT_EQ(obj.mVelocity.y, -0.25f);
    // y becomes 2 + 0.025 * -0.25 = 1.99375. A step with the old velocity, still zero, would leave
    // it at 2.
    EXPECT_FLOAT_EQ(obj.mPosition.y, static_cast<float>(2.0 + 0.025 * -0.25f));
    EXPECT_FLOAT_EQ(obj.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(obj.mAngularVelocity.x, 0.1f);
    // Rotation follows the same order: 4 * 0.025 gives an angular velocity of 0.1, and 0.1 * 0.025
    // an angle of 0.0025.
    EXPECT_FLOAT_EQ(obj.mAngle.x, static_cast<float>(0.025 * 0.1f));
    EXPECT_FLOAT_EQ(obj.mScale, 1.05f);
    EXPECT_EQ(childUpdates, 1);
}

TEST(GameObject, PausedObjectIsNotIntegratedByItsParent)
{
    CFixedFrameTime dt(0.025);
    CBaseObject parent("parent");
    auto* obj = new CGameObject("paused", MATH::SVector3<float>());
    obj->mVelocity = MATH::SVector3<float>(1.0f, 0.0f, 0.0f);
    // With the active bit left set, the velocity of 1 would move x to 0.025 in the parent's
    // update.
    obj->mState &= ~OBJECT_STATE_ACTIVE;
    parent.LinkNewChildren(obj);
    parent.Update();
    EXPECT_EQ(obj->mPosition.x, 0.0f);
}

TEST(GameObject, AngleWrapKeepsEveryValueWithinPi)
{
    const float pi = 3.1415927f;
    const float twoPi = 6.2831855f;
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase { float in; float expected; };
    // The range is closed at both ends, so pi and -pi stay as they are. -10 needs two turns:
    // -3.717 after the first is still below -pi, 2.566 after the second. The expected value adds
    // them one at a time in float because EXPECT_EQ wants the same rounding.
    const SCase cases[] = {
        {7.0f, 7.0f - twoPi},
        {-10.0f, (-10.0f + twoPi) + twoPi},
        {pi, pi},
        {-pi, -pi},
        {0.5f, 0.5f},
        {inf, 0.0f},
        {-inf, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CGameObject::WrapAngle(c.in), c.expected) << "angle " << c.in;

    // Huge values: a subtract loop would never end from about 1e8; each must
    // come back within range and agree with the exact remainder.
    for (float huge : {1.0e5f, 1.0e8f, -3.0e9f, 1.0e30f, -1.0e30f, std::numeric_limits<float>::max()})
    {
        const float w = CGameObject::WrapAngle(huge);
        EXPECT_LE(w, pi) << huge;
        EXPECT_GE(w, -pi) << huge;
        // The reference works in double with 2 * M_PI. At 1e30 the turn count is so large that a
        // turn rounded to float would end on a wholly different angle.
        EXPECT_NEAR(w, std::remainder(static_cast<double>(huge), 2.0 * M_PI), 1e-5) << huge;
    }
}

TEST(GameObject, UpdateWrapsAnglesAndResetsNonFiniteOnes)
{
    // A zero frame time adds nothing to the angles, so what changes them is the wrapping alone.
    CFixedFrameTime dt(0.0);
    CGameObject obj("spinning", MATH::SVector3<float>());
    obj.mAngle = MATH::SVector3<float>(1.0e30f, std::numeric_limits<float>::infinity(), -10.0f);
    obj.Update();
    EXPECT_LE(std::fabs(obj.mAngle.x), 3.1415927f);
    EXPECT_EQ(obj.mAngle.y, 0.0f);
    EXPECT_FLOAT_EQ(obj.mAngle.z, -10.0f + 4.0f * static_cast<float>(M_PI));
}

TEST(GameObject, VectorCommandsSetTheirFieldsAndReply)
{
    struct SCase
    {
        const char* line;
        // Names the member that the command must fill, so one loop can check all six commands
        // through obj.*c.field.
        MATH::SVector3<float> CGameObject::*field;
        const char* reply;
    };
    const SCase cases[] = {
        {"position 1 2 3", &CGameObject::mPosition, "Position set."},
        {"velocity 1 2 3", &CGameObject::mVelocity, "Velocity set."},
        {"acceleration 1 2 3", &CGameObject::mAcceleration, "Acceleration set."},
        {"angle 1 2 3", &CGameObject::mAngle, "Angle set."},
        {"avelocity 1 2 3", &CGameObject::mAngularVelocity, "Angular velocity set."},
        {"aacceleration 1 2 3", &CGameObject::mAngularAcceleration, "Angular acceleration set."},
    };
    for (const SCase& c : cases)
    {
        CGameObject obj("o", MATH::SVector3<float>());
        TakeDebugText();
        EXPECT_TRUE(obj.Command(c.line)) << c.line;
        EXPECT_EQ(obj.*c.field, MATH::SVector3<float>(1.0f, 2.0f, 3.0f)) << c.line;
        EXPECT_EQ(TakeDebugText(), std::string(c.reply) + "\n");
    }

    CGameObject obj("o", MATH::SVector3<float>());
    TakeDebugText();
    EXPECT_TRUE(obj.Command("scale 2"));
    EXPECT_EQ(obj.mScale, 2.0f);
    EXPECT_EQ(TakeDebugText(), "Scaling set.\n");
    EXPECT_TRUE(obj.Command("scalerate -0.5"));
    EXPECT_EQ(obj.mScaleRate, -0.5f);
    EXPECT_EQ(TakeDebugText(), "Scaling rate set.\n");
}

TEST(GameObject, VectorCommandWithAMissingNumberChangesNothing)
{
    // "velocity 1 x 3" goes wrong after one good number, so a command has to read all its numbers
    // before it stores any.
    for (const char* line : {"position 1 2", "position", "velocity 1 x 3", "scale", "scale abc"})
    {
        // A start position other than zero shows both a partial write, such as (1,2,9), and a
        // reset to the default.
        CGameObject obj("o", MATH::SVector3<float>(7.0f, 8.0f, 9.0f));
        TakeDebugText();
        EXPECT_FALSE(obj.Command(line)) << line;
        EXPECT_EQ(obj.mPosition, MATH::SVector3<float>(7.0f, 8.0f, 9.0f)) << line;
        EXPECT_EQ(obj.mVelocity, MATH::SVector3<float>()) << line;
        EXPECT_EQ(obj.mScale, 1.0f) << line;
        EXPECT_NE(TakeDebugText().find("Usage:"), std::string::npos) << line;
    }
    CGameObject obj("o", MATH::SVector3<float>());
    EXPECT_TRUE(obj.Command("pause")) << "other words reach the base commands";
    EXPECT_FALSE(obj.IsActive());
}

TEST(GameObject, ReadsItsBlockAndPrintsItsState)
{
    // The order is position, velocity, acceleration, angle, angular velocity, angular
    // acceleration, scale, scale rate. Delimiters vary, and stray words such as text and extra
    // have to be skipped.
    std::istringstream in("[GAM [BAS \"Ball\" P A \"Team\" 2 ] (1,2,3) text (4;5;6)\n\t(7|8|9) (0,0.5,0) (0,0,0) "
                          "(0,0,1) 2.5 0.25 extra ] after");
    CGameObject obj(in);
    EXPECT_EQ(obj.mName, "Ball");
    EXPECT_EQ(obj.mType, OBJECT_TYPE_WORLD);
    EXPECT_EQ(obj.mFlags["Team"], 2.0f);
    EXPECT_EQ(obj.mPosition, MATH::SVector3<float>(1, 2, 3));
    EXPECT_EQ(obj.mVelocity, MATH::SVector3<float>(4, 5, 6));
    EXPECT_EQ(obj.mAcceleration, MATH::SVector3<float>(7, 8, 9));
    EXPECT_EQ(obj.mAngle, MATH::SVector3<float>(0, 0.5f, 0));
    EXPECT_EQ(obj.mAngularAcceleration, MATH::SVector3<float>(0, 0, 1));
    EXPECT_EQ(obj.mScale, 2.5f);
    EXPECT_EQ(obj.mScaleRate, 0.25f);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after") << "the reader ends after its own \"]\"";

    TakeDebugText();
    obj.PrintDebug(0);
    EXPECT_EQ(TakeDebugText(),
              "Ball\n"
              "  Flag \"Team\" = 2\n"
              "  Position: (1,2,3)\n"
              "  Velocity: (4,5,6)\n"
              "  Acceleration: (7,8,9)\n"
              "  Angle: (0,0.5,0)\n"
              "  Angular Velocity: (0,0,0)\n"
              "  Angular Acceleration: (0,0,1)\n"
              "  Scale: 2.5\n"
              "  Scale Rate: 0.25\n");
}

TEST(GameObject, LoaderBuildsGameObjectsAndCloneCopiesKinematics)
{
    // The tab makes b a child of a, while the third block, without one, becomes a's sibling. That
    // block breaks off inside its position.
    std::istringstream file("[GAM [BAS \"a\" P A] (1,1,1) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0 ]\n"
                            "\t[GAM [BAS \"b\" P A] (2,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0 ]\n"
                            "[GAM [BAS \"broken\" P A] (1,2");
    CBaseObject* chain = MANAGER::LoadObjectText(file);
    ASSERT_NE(chain, nullptr);
    auto* a = dynamic_cast<CGameObject*>(chain);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mName, "a");
    auto* b = dynamic_cast<CGameObject*>(a->mChild);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mPosition.x, 2.0f);
    ASSERT_NE(a->mNext, nullptr) << "a truncated block still ends the file cleanly";
    EXPECT_EQ(a->mNext->mName, "broken");

    a->mVelocity = MATH::SVector3<float>(0, 3, 0);
    a->mScaleRate = 4.0f;
    // Clone returns the base type; the casts check that the copy and its child are still
    // CGameObjects.
    CBaseObject* copy = a->Clone();
    auto* c = dynamic_cast<CGameObject*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mPosition, a->mPosition);
    EXPECT_EQ(c->mVelocity, a->mVelocity);
    EXPECT_EQ(c->mScaleRate, 4.0f);
    ASSERT_NE(dynamic_cast<CGameObject*>(c->mChild), nullptr);
    delete copy;
    while (chain)
    {
        // Read before the delete, since the node's mNext is gone afterwards.
        CBaseObject* next = chain->mNext;
        delete chain;
        chain = next;
    }
}
