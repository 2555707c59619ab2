/*
 * Steps particle systems by fixed times and compares the particles with values worked out by hand,
 * then checks lifetime, copying, block reading and text commands. Step is called directly with its
 * dt, so the tests need no timer. It updates the velocity before the position and counts each
 * particle's life down by dt. AddParticle takes the life in seconds as its last argument.
 */
#include "core/DebugStream.h"
#include "core/ObjectFile.h"
#include "render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using GRAPHICS::COParticleSystem;
using MATH::SVector3;

namespace
{
// Alpha starts at 1, so a faded alpha reads as 1 minus rate times dt.
const float kRed[4] = {1, 0, 0, 1};

std::unique_ptr<COParticleSystem> System(float gravity, float drag, float fade)
{
    auto s = std::make_unique<COParticleSystem>("Spray");
    s->mGravity = gravity;
    s->mDragForce = drag;
    s->mFadeRate = fade;
    return s;
}
}

// One particle through a frame of each kind of motion, with a fixed dt.
TEST(ParticleSystem, UpdateTable)
{
    struct SCase
    {
        const char* what;
        float gravity, drag, fade;
        SVector3<float> velocity;
        double dt;
        SVector3<float> velocityAfter;
        float alphaAfter;
    };
    // Drag is a time in seconds: a frame scales the velocity by 1 - dt / drag. With drag 1 and dt
    // 0.025 that is 0.975, so 4 becomes 3.9; with drag 0.01 it would be -1.5 and is held at 0. A
    // drag of 0 or less leaves the velocity alone.
    const SCase cases[] = {
        {"no forces", 0, 0, 0, {1, 2, 3}, 0.5, {1, 2, 3}, 1.0f},
        {"gravity only", 10, 0, 0, {0, 0, 0}, 0.1, {0, -1, 0}, 1.0f},
        {"drag 1 s loses 2.5 % in 0.025 s", 0, 1, 0, {4, 0, -8}, 0.025, {3.9f, 0, -7.8f}, 1.0f},
        {"drag shorter than the frame stops, never reverses", 0, 0.01f, 0, {4, 0, -8}, 0.025, {0, 0, 0}, 1.0f},
        {"negative drag does not amplify", 0, -1, 0, {4, 0, 0}, 0.025, {4, 0, 0}, 1.0f},
        {"fade clamps at 0", 0, 0, 50, {0, 0, 0}, 0.025, {0, 0, 0}, 0.0f},
        {"fade partial", 0, 0, 2, {0, 0, 0}, 0.25, {0, 0, 0}, 0.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto s = System(c.gravity, c.drag, c.fade);
        s->AddParticle({1, 1, 1}, c.velocity, kRed, 8, 10.0);
        s->Step(c.dt);
        ASSERT_EQ(s->Particles().size(), 1u);
        const auto* p = s->Particles().front();
        EXPECT_NEAR(p->velocity.x, c.velocityAfter.x, 1e-5);
        EXPECT_NEAR(p->velocity.y, c.velocityAfter.y, 1e-5);
        EXPECT_NEAR(p->velocity.z, c.velocityAfter.z, 1e-5);
        // The position moves with the velocity just updated.
        EXPECT_NEAR(p->position.x, 1 + c.velocityAfter.x * c.dt, 1e-5);
        EXPECT_NEAR(p->position.y, 1 + c.velocityAfter.y * c.dt, 1e-5);
        EXPECT_FLOAT_EQ(p->colour[3], c.alphaAfter);
        EXPECT_NEAR(p->life, 10.0 - c.dt, 1e-12);
    }
}

TEST(ParticleSystem, ParticlesLiveUntilTheirLifeRunsOutEvenWhenInvisible)
{
    // A fade of 100 x 0.025 = 2.5 in one step empties alpha at once, so both particles are
    // invisible from the first step on.
    auto s = System(0, 0, 100);
    s->AddParticle({0, 0, 0}, {0, 0, 0}, kRed, 4, 0.5);
    s->AddParticle({0, 0, 0}, {0, 0, 0}, kRed, 4, 0.1);
    int frames = 0;
    // The cap of 100 frames ends the loop if the particles fail to expire.
    while (!s->Particles().empty() && frames < 100)
    {
        s->Step(0.025);
        ++frames;
        // Four steps of 0.025 s make 0.1 s; checking one step later keeps rounding in the
        // countdown from mattering.
        if (frames == 5)
        {
            EXPECT_EQ(s->Particles().size(), 1u) << "the short-lived one is gone after 0.1 s";
        }
        // The step may just have emptied the list, and front() needs an element.
        if (!s->Particles().empty())
        {
            EXPECT_EQ(s->Particles().front()->colour[3], 0.0f);
        }
    }
    // 0.5 s of 0.025 s frames: the 20th update brings life to 0, give or take rounding.
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 21);
}

TEST(ParticleSystem, CopyOwnsItsOwnParticlesInOrder)
{
    auto s = System(1, 2, 3);
    for (int i = 0; i < 250; ++i) // more than two pages of the pool
        s->AddParticle({float(i), 0, 0}, {0, 0, 0}, kRed, float(i), 5.0);
    std::unique_ptr<CBaseObject> copy(s->Clone());
    // Destroying the original first shows that the copy does not lean on its particles.
    s.reset();
    auto* c = dynamic_cast<COParticleSystem*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mGravity, 1);
    EXPECT_EQ(c->mDragForce, 2);
    EXPECT_EQ(c->mFadeRate, 3);
    ASSERT_EQ(c->Particles().size(), 250u);
    int i = 0;
    for (const auto* p : c->Particles())
        EXPECT_EQ(p->position.x, float(i++));
}

TEST(ParticleSystem, ReadsItsBlockAndAnswersCommands)
{
    std::istringstream in("[PAR [GRA [BAS \"Paint Spray\" N A] \"\" (1,0.5,1,1) \"\" 0 1] 9.8 0.5 0.25] rest");
    COParticleSystem s(in);
    EXPECT_EQ(s.mName, "Paint Spray");
    EXPECT_TRUE(s.mTransparent);
    EXPECT_FLOAT_EQ(s.mColor.y, 0.5f);
    EXPECT_FLOAT_EQ(s.mGravity, 9.8f);
    EXPECT_FLOAT_EQ(s.mDragForce, 0.5f);
    EXPECT_FLOAT_EQ(s.mFadeRate, 0.25f);
    // The word after the block must still be in the stream, so reading has to stop at the closing
    // bracket.
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "rest");

    CORE::DrainDebugStream();
    EXPECT_TRUE(s.Command("gravity 2.5"));
    EXPECT_TRUE(s.Command("dragforce 4"));
    EXPECT_FLOAT_EQ(s.mGravity, 2.5f);
    EXPECT_FLOAT_EQ(s.mDragForce, 4.0f);
    EXPECT_EQ(CORE::DrainDebugStream(), "Gravity set.\nDrag force set.\n");
    s.AddParticle({0, 0, 0}, {0, 0, 0}, kRed, 4, 1.0);
    s.PrintDebug(0);
    const std::string debug = CORE::DrainDebugStream();
    EXPECT_NE(debug.find("  Number of particles: 1\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("  Drag Force: 4\n"), std::string::npos) << debug;
}
