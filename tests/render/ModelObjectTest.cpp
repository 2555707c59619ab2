/*
 * Checks an instance of a mesh: the colours it keeps per vertex, how they fade, what copies share
 * and what is left when its model's name is unknown. The mesh is encoded and loaded in memory, so
 * the tests read no model file. Update takes its step from the world timer, so an SFrameTime has
 * to exist before the first Update.
 */
#include "core/DebugStream.h"
#include "core/GameTimer.h"
#include "render/Model.h"
#include "render/ModelObject.h"
#include "tools/md3/Md3Writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using GRAPHICS::COModel;
using GRAPHICS::CRModel;

namespace
{
std::unique_ptr<CRModel> TwoFrameTriangle()
{
    TOOLS::SMd3Mesh m;
    m.name = "tri";
    m.vertices = {{0, 0, 0, 0, 0}, {3, 4, 0, 1, 0}, {0, 1, 0, 0, 1}};
    m.triangles = {0, 1, 2};
    // A copy of the first frame doubles the stored vertices from 3 to 6, which tells a total over
    // the frames from a count per frame.
    m.extraFrames.push_back(m.vertices);
    auto model = std::make_unique<CRModel>("Tri", "");
    EXPECT_TRUE(model->LoadBytes(TOOLS::EncodeMd3(m)));
    return model;
}

// Publishes a fixed frame time through a master timer of the test's own.
struct SFrameTime
{
    explicit SFrameTime(double dt)
    {
        // A world timer that already exists is reused, and the member then stays empty.
        if (!TIMER::CGameTimer::pWorldTimer)
            timer = std::make_unique<TIMER::CGameTimer>("World Timer");
        TIMER::CGameTimer::pWorldTimer->SetValue(dt);
    }
    std::unique_ptr<TIMER::CGameTimer> timer;
};
}

TEST(ModelObject, ColoursCoverEveryStoredVertexAndFadeInTwoSeconds)
{
    auto model = TwoFrameTriangle();
    COModel instance("Car", model.get());
    ASSERT_EQ(instance.mVertexColors.size(), 6u) << "one colour per vertex of all frames";
    EXPECT_FLOAT_EQ(instance.GetRadius(), 5.0f);
    for (const auto& c : instance.mVertexColors)
        EXPECT_EQ(c.w, 0.0f);

    instance.mVertexColors[1] = {0.2f, 0.4f, 0.6f, 1.0f};
    instance.mVertexColors[2] = {1, 1, 1, 0.01f};
    SFrameTime frame(0.025);
    // 80 steps of 0.025 s are 2 s, so alpha loses 0.0125 a step. Vertex 2 starts at 0.01 and would
    // pass below 0 in the first step without the clamp.
    for (int i = 0; i < 80; ++i)
        instance.Update();
    EXPECT_NEAR(instance.mVertexColors[1].w, 0.0f, 1e-5);
    EXPECT_EQ(instance.mVertexColors[2].w, 0.0f) << "never below 0";
    // Extra steps use up the rounding remainder that the tolerance of 1e-5 allowed, so alpha must
    // now be exactly 0.
    for (int i = 0; i < 10; ++i)
        instance.Update();
    EXPECT_EQ(instance.mVertexColors[1].w, 0.0f);
    EXPECT_FLOAT_EQ(instance.mVertexColors[1].y, 0.4f) << "only the alpha fades";

    std::unique_ptr<CBaseObject> copy(instance.Clone());
    auto* c = dynamic_cast<COModel*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetModel(), model.get()) << "copies share the mesh";
    c->mVertexColors[0].w = 1;
    EXPECT_EQ(instance.mVertexColors[0].w, 0.0f) << "and own their colours";
}

TEST(ModelObject, UnknownModelLeavesOnlyTheMaterial)
{
    CORE::DrainDebugStream();
    std::istringstream in("[MDO [GRA [BAS \"CarModel\" N A] \"ModelPaint\" (1,1,1,1) \"RedRacerSkin\" 0 0] "
                          "\"NoSuchModel\"] tail");
    COModel instance(in);
    EXPECT_EQ(instance.mName, "CarModel");
    EXPECT_EQ(instance.GetModel(), nullptr);
    EXPECT_TRUE(instance.mVertexColors.empty());
    EXPECT_EQ(instance.GetRadius(), 0.0f);
    EXPECT_NE(CORE::DrainDebugStream().find("NoSuchModel"), std::string::npos);
    std::string tail;
    in >> tail;
    EXPECT_EQ(tail, "tail");
    SFrameTime frame(0.025);
    instance.Update(); // nothing to fade, nothing to read
}
