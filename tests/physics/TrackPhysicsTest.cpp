// The shipped tracks: each one's ground map and walls, with cars dropped
// where its level places them.
#include "PhysicsTestSupport.h"

#include "core/GameTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace PHYSICS;
using MATH::SVector3f;

namespace
{
std::string FileText(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so a wrong path shows up later, when
    // the search of the text finds nothing.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The block that starts at `start`, up to its matching "]".
std::string BlockAt(const std::string& text, std::size_t start)
{
    // Counts nesting, so inner blocks stay part of the result: from the start of "[A [B] c] d" the
    // depth runs 1, 2, 1, 0 and "[A [B] c]" is returned. A block that is not closed gives an empty
    // string.
    int depth = 0;
    for (std::size_t i = start; i < text.size(); ++i)
    {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']' && --depth == 0)
            return text.substr(start, i - start + 1);
    }
    return {};
}

class CInDirectory
{
public:
    explicit CInDirectory(const std::string& dir) : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    // Runs on early returns too, so a failed ASSERT does not leave later tests in the wrong
    // directory.
    ~CInDirectory() { std::filesystem::current_path(mOld); }

private:
    std::filesystem::path mOld;
};
}

namespace
{
// The cars of one track's objects, dropped on its ground inside its walls,
// come to rest on the ground.
void ExpectCarsComeToRest(const std::string& templatesFile, const std::string& objectsFile)
{
    SCOPED_TRACE(objectsFile);
    // Must come before the first file is read, since the paths below are relative as well.
    CInDirectory here(TT_RUNTIME_DIR); // image paths are relative to the data tree's parent
    const std::string templates = FileText(templatesFile);
    const std::size_t at = templates.find("[HMP [GRA [BAS \"TrackTerrain\"");
    ASSERT_NE(at, std::string::npos);
    std::istringstream block(BlockAt(templates, at));

    PHYSICS_TEST::CWorld world;
    std::ifstream in("data/physicstemplates.obt");
    ASSERT_GT(world.mEngine->ReadTemplates(in), 0);
    auto* map = new GRAPHICS::COHeightMap(block);
    ASSERT_GT(map->mSegmentsX, 100);
    world.mGround = new CGameObject("Ground Map", {});
    world.mGround->LinkNewChildren(map);
    world.mSurfaces = new CBaseObject("Collision Surfaces");
    const std::string objects = FileText(objectsFile);
    // Resumes one character past each match, so every "[CSU" is visited once and the loop ends at
    // npos.
    for (std::size_t p = objects.find("[CSU"); p != std::string::npos; p = objects.find("[CSU", p + 1))
    {
        std::istringstream csu(BlockAt(objects, p));
        world.mSurfaces->LinkNewChildren(new CCollisionSurface(csu));
    }
    ASSERT_NE(world.mSurfaces->mChild, nullptr);
    world.mEngine->InitializeLevel(map, world.mSurfaces);
    ASSERT_FALSE(world.mEngine->mGrid.empty());

    // Cars where the level puts them.
    std::vector<CRigidBody*> cars;
    // The position stands in the same entry as the name: go back to the line's start, then forward
    // to "P A]" and the bracket after it, where the vector is read.
    for (std::size_t p = objects.find("\"Car\""); p != std::string::npos; p = objects.find("\"Car\"", p + 1))
    {
        const std::size_t line = objects.rfind('\n', p);
        const std::size_t open = objects.find('(', objects.find("P A]", line));
        std::istringstream pos(objects.substr(open));
        SVector3f at;
        ASSERT_TRUE(pos >> at);
        cars.push_back(world.Body("Car", at));
    }
    // Without cars the loops below would check nothing and the test would pass.
    ASSERT_GE(cars.size(), 2u);

    TIMER::CGameTimer timer("World Timer");
    timer.SetValue(0.025);
    std::vector<SVector3f> before;
    for (int frame = 0; frame < 400; ++frame)
    {

        // Taken after 360 updates, so the comparison below covers the last 40 of the 400, when the
        // cars should have settled.
        if (frame == 360)
            for (CRigidBody* c : cars)
                before.push_back(c->mOwner->mPosition);
        world.mEngine->Update();
    }
    for (std::size_t i = 0; i < cars.size(); ++i)
    {
        const SVector3f p = cars[i]->mOwner->mPosition;
        // The ground height is looked up under the car's final x and z, as the car may have moved
        // sideways while settling.
        const float ground = map->GetHeight(map->WorldToGrid({p.x, p.z}));
        EXPECT_GT(p.y, ground) << i;
        EXPECT_LT(p.y, ground + 10) << i; // resting on it, not hovering
        EXPECT_LT((p - before[i]).Length(), 0.05f) << i;
        EXPECT_FALSE(cars[i]->mContacts.empty()) << i;
    }
}
}

TEST(TrackPhysics, CarsComeToRestOnEachTrack)
{
    // A failed ASSERT leaves only the helper, so the second track is still tested; the trace names
    // the track that failed.
    ExpectCarsComeToRest("data/levels/track/templates.obt", "data/levels/track/objects.obt");
    ExpectCarsComeToRest("data/levels/track2/templates.obt", "data/levels/track2/objects.obt");
}
