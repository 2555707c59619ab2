/*
 * Checks how a CGameWorld is read from its text block, answers commands, is cloned and chooses the
 * size of its blur image. The fixture writes a small cameras file to a temporary directory, and
 * Load builds a world whose block names that file, so the cameras come through real file reading.
 * Results are read from the world's fields and from the debug stream. That stream is shared, so it
 * has to be drained before a step whose exact output is compared.
 */
#include "render/Camera.h"
#include "render/GameWorld.h"

#include "core/DebugStream.h"
#include "core/ObjectFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace GRAPHICS;
namespace fs = std::filesystem;

namespace
{
class GameWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process use the same path in turn, so each relies on TearDown having removed it.
        mDir = fs::temp_directory_path() / ("tt_world_" + std::to_string(::getpid()));
        fs::create_directories(mDir);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a world reads it. The three cameras are of different kinds, which lets
        // the tests tell by class which one they were given.
        std::ofstream(mDir / "cameras.obt")
            << "[CAM [BAS \"Fixed\" N A] (0,10,50) (0,0,0)]\n"
               "[FLC [FRC [CAM [BAS \"Flying\" N A] (0,5,0) (0,5,-1)]]]\n"
               "[ORC [TRC [CAM [BAS \"Orbit\" N A] (0,20,30) (0,0,0)] \"\"] 0.3]\n";
        CORE::DrainDebugStream();
    }
    // A world made in a test body is a local there and is gone before this runs.
    void TearDown() override { fs::remove_all(mDir); }

    // Writes the world's block by hand. The camera name goes in unchecked, so a test can also ask
    // for one that is not in the file.
    std::unique_ptr<CGameWorld> Load(const std::string& initialCamera)
    {
        std::istringstream in("[GWO [BAS \"Game World\" N A] (0.2,0.2,0.2,1) (1,1,1,1) (0,1,0,0) \"" +
                              (mDir / "cameras.obt").string() + "\" \"" + initialCamera + "\"]");
        return std::make_unique<CGameWorld>(in);
    }

    fs::path mDir;
};
} // namespace

TEST_F(GameWorldTest, BlockLoadsCamerasUnderAnInvisibleNode)
{
    auto world = Load("Flying");
    EXPECT_EQ(world->mName, "Game World");
    EXPECT_FLOAT_EQ(world->mAmbient[0], 0.2f);
    EXPECT_FLOAT_EQ(world->mAmbient[3], 1.0f);
    EXPECT_FLOAT_EQ(world->mLightPosition[1], 1.0f);
    ASSERT_NE(world->mCameras, nullptr);
    EXPECT_EQ(world->mCameras->mName, "Cameras");
    EXPECT_TRUE(world->mCameras->IsActive());
    EXPECT_FALSE(world->mCameras->IsVisible());
    EXPECT_TRUE(world->mCameras->Command("delete")); // refused: the world points at it
    EXPECT_FALSE(world->mCameras->IsDead());
    ASSERT_NE(world->Camera(), nullptr);
    EXPECT_EQ(world->Camera()->mName, "Flying");
    // The name alone would also fit a plain camera; the cast shows that the nested FLC block
    // produced its own class.
    EXPECT_NE(dynamic_cast<CFlyingCamera*>(world->Camera()), nullptr);

    // An initial camera that does not exist leaves the world without one.
    auto none = Load("Nobody");
    EXPECT_EQ(none->Camera(), nullptr);
    EXPECT_NE(CORE::DrainDebugStream().find("Nobody"), std::string::npos);
}

// A world whose cameras file is the file the world stands in (or one that
// includes it) once recursed until the loader thread's stack ran out.
TEST_F(GameWorldTest, ACamerasFileThatIsTheWorldsOwnFileIsRefused)
{
    auto world = [](const fs::path& cameras) {
        return "[GWO [BAS \"Game World\" N A] (0.2,0.2,0.2,1) (1,1,1,1) (0,1,0,0) \"" + cameras.string() + "\" \"\"]\n";
    };
    const fs::path own = mDir / "own.obt", outer = mDir / "outer.obt", inner = mDir / "inner.obt";
    // The shortest loop: the file names itself as its cameras file.
    std::ofstream(own) << world(own);
    // A loop over two files: outer includes inner, and inner's world names outer as its cameras
    // file. The refusal must therefore name outer, which is still open two levels up.
    std::ofstream(outer) << "[BAS \"Outer\" N A]\n\t[FIL \"" << inner.string() << "\"]\n";
    std::ofstream(inner) << world(outer);
    struct Case
    {
        fs::path load, refused;
    };
    for (const Case& c : {Case{own, own}, Case{outer, outer}})
    {
        CORE::DrainDebugStream();
        CBaseObject* loaded = MANAGER::LoadObjectFile(c.load.string());
        ASSERT_NE(loaded, nullptr) << c.load;
        // In the first case the world is the root of what was loaded. In the second the root is
        // "Outer" and the world is its child.
        auto* gameWorld = dynamic_cast<CGameWorld*>(loaded->mName == "Game World" ? loaded : loaded->mChild);
        ASSERT_NE(gameWorld, nullptr) << c.load;
        ASSERT_NE(gameWorld->mCameras, nullptr);
        // A refusal costs the world its cameras only: the world still loads and keeps its
        // "Cameras" node, with nothing under it.
        EXPECT_EQ(gameWorld->mCameras->mChild, nullptr) << c.load;
        EXPECT_NE(CORE::DrainDebugStream().find("\"" + c.refused.string() + "\" is already being read"),
                  std::string::npos)
            << c.load;
        delete loaded;
    }
}

TEST_F(GameWorldTest, CommandsAndReplies)
{
    auto world = Load("Fixed");
    CORE::DrainDebugStream();
    // The lines run in order on one world, so their effects add up to the values checked after the
    // loop. The result tells whether the command was recognised, not whether it succeeded: an
    // unknown camera or a bad number still gives true. False is left for "pause" and for "Camera",
    // whose capital letter makes it another word.
    const struct
    {
        const char* line;
        bool result;
        const char* reply;
    } cases[] = {
        {"camera \"Orbit\"", true, "New camera set.\n"},
        {"camera \"Cameras\"", true, "Camera not found.\n"},
        {"camera Orbit", true, "No new camera specified.\n"},
        {"ambience 0.5 0.6 0.7 0.8", true, "Ambience set.\n"},
        {"lightpos 1 2", true, "Light position set.\n"},
        {"culloff", true, "Backface culling disabled.\n"},
        {"bluron", true, "Motion blur on.\n"},
        {"blurintensity 0.7", true, "Motion blur intensity changed.\n"},
        {"blurresolution -5", true, "Motion blur resolution must be a number of 0 or more.\n"},
        {"blurresolution x", true, "Motion blur resolution must be a number of 0 or more.\n"},
        {"pause", false, ""},
        {"Camera \"Orbit\"", false, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(world->Command(c.line), c.result) << c.line;
        // Draining after each line keeps one reply from running into the next, so the whole text
        // can be compared.
        EXPECT_EQ(CORE::DrainDebugStream(), c.reply) << c.line;
    }
    // The two failed camera lines that came after "Orbit" was set have not changed the view.
    EXPECT_EQ(world->Camera()->mName, "Orbit");
    EXPECT_FLOAT_EQ(world->mAmbient[3], 0.8f);
    EXPECT_FLOAT_EQ(world->mLightPosition[1], 2.0f);
    EXPECT_FLOAT_EQ(world->mLightPosition[2], 0.0f);
    EXPECT_FALSE(world->mCulling);
    EXPECT_TRUE(world->mMotionBlur);
    // Neither "-5" nor "x" may get through to the field.
    EXPECT_EQ(world->mBlurResolution, 0);
    EXPECT_FLOAT_EQ(world->mBlurIntensity, 0.7f);
    EXPECT_TRUE(world->IsActive()); // "pause" is not passed on

    EXPECT_TRUE(world->Command("debug"));
    const std::string debug = CORE::DrainDebugStream();
    EXPECT_NE(debug.find("Camera: Orbit"), std::string::npos);
}

TEST_F(GameWorldTest, CloneCarriesCamerasAndRestartsCulling)
{
    auto world = Load("Orbit");
    // Culling is turned off first so that finding it on in the clone proves a restart; a plain
    // copy would carry the false over.
    world->Command("culloff");
    // The caller owns what Clone returns.
    std::unique_ptr<CBaseObject> copy(world->Clone());
    auto* clone = dynamic_cast<CGameWorld*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->mCulling);
    ASSERT_NE(clone->mCameras, nullptr);
    EXPECT_NE(clone->mCameras, world->mCameras);
    EXPECT_EQ(clone->mCameras->mParent, clone);
    ASSERT_NE(clone->Camera(), nullptr);
    // The clone's view must lie among its own cameras. A pointer shared with the original would
    // dangle once that world is deleted.
    EXPECT_NE(clone->Camera(), world->Camera());
    EXPECT_EQ(clone->Camera()->mName, "Orbit");
    EXPECT_NE(dynamic_cast<COrbitalCamera*>(clone->Camera()), nullptr);

    // Without "Cameras" there is nothing to carry the view: no copy.
    delete world->mCameras;
    // The current camera stood under the deleted node, so both pointers are cleared before the
    // world is used again.
    world->mCameras = nullptr;
    world->mCamera = nullptr;
    EXPECT_EQ(world->Clone(), nullptr);
}

TEST(GameWorldBlur, EffectiveSizeNeverExceedsTheViewport)
{
    // A resolution of 0 stands for 512. The result is then held to the smaller side of the
    // viewport and never falls below 1: 1024 at 800x600 gives 600, 0 at 800x600 stays 512, and an
    // empty viewport gives 1.
    const struct
    {
        int resolution, width, height, expected;
    } cases[] = {
        {0, 800, 600, 512}, {256, 800, 600, 256}, {1024, 800, 600, 600},
        {512, 320, 240, 240}, {0, 0, 0, 1}, {4096, 1920, 1080, 1080},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGameWorld::EffectiveBlurSize(c.resolution, c.width, c.height), c.expected)
            << c.resolution << " " << c.width << "x" << c.height;
}
