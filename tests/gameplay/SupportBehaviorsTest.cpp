#include "core/BaseObject.h"
#include "gameplay/BehaviorRegistry.h"
#include "gameplay/Behavior.h"
#include "gameplay/SupportBehaviors.h"

#include <gtest/gtest.h>

using V = MATH::SVector3<float>;

TEST(Shadowing, NearVisibleObjectsCastMeasuredOnTheGround)
{
    struct Case { bool visible; V object; bool casts; };
    const V camera(100, 50, 100);
    const Case cases[] = {
        {true, V(100, 0, 100), true},
        {true, V(499, 0, 100), true},      // 399 away
        {true, V(500, 0, 100), false},     // exactly 400: not below
        {true, V(501, 0, 100), false},     // 401 away
        {true, V(100, 5000, 399), true},   // height does not count
        {false, V(100, 0, 100), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BEHAVIOR::CastsShadow(c.visible, c.object, camera), c.casts) << c.object.x << "," << c.object.z;
}

TEST(Shadowing, TheRegistryPrototypeRunsTheRuleAndIgnoresOtherOwners)
{
    BEHAVIOR::CBehavior* shadowing = BEHAVIOR::GetBehavior("Shadowing");
    ASSERT_NE(shadowing, nullptr);
    EXPECT_EQ(shadowing->mStateFunc, &BEHAVIOR::Shadowing);
    // Without a race level or with an owner that is no world object nothing happens.
    CBaseObject plain("plain");
    shadowing->Execute(&plain);
    shadowing->Execute(nullptr);
}
