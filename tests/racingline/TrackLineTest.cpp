// The shipped race levels on their own tracks. Every race level of the level
// list (its network copy too) is checked against the track shape its ground
// was generated from: its racing line, read as the level reads it, runs
// along the middle of that track and closes on itself; its cars and power-up
// pads stand on that track's road; its cars and turrets show paint splashes.
#include "ai/RacingLine.h"
#include "platform/base/DataPath.h"
#include "tools/terrain/TrackShape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace
{
std::string DataText(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(PLATFORM::ReadDataFile(path, text)) << path;
    return text;
}

// Data paths are relative to the runtime tree.
class CInRuntimeTree
{
public:
    CInRuntimeTree() : mOld(std::filesystem::current_path()) { std::filesystem::current_path(TT_RUNTIME_DIR); }
    ~CInRuntimeTree() { std::filesystem::current_path(mOld); }

private:
    std::filesystem::path mOld;
};

struct SRaceLevel
{
    std::string name, templates, objects;
    int shape = -1;
};

// The race levels of the level list, each with the shape of the ground its
// templates name (the terrain images of shape 0 lie in "track", those of
// shape 1 in "track2").
std::vector<SRaceLevel> RaceLevels()
{
    const std::map<std::string, int> shapeOfFolder = {{"track", 0}, {"track2", 1}};
    const std::string list = DataText("data/levels.obt");
    const std::regex level("\\[RLV \\[LVL \\[BAS \"([^\"]+)\" [A-Z] [A-Z]\\] \"([^\"]*)\" \"([^\"]*)\"");
    const std::regex ground("\"TrackTerrain\"[^\\[]*\"data/textures/([A-Za-z0-9]+)/track_height\\.png\"");
    std::vector<SRaceLevel> levels;
    for (std::sregex_iterator it(list.begin(), list.end(), level), end; it != end; ++it)
    {
        SRaceLevel race{(*it)[1], (*it)[2], (*it)[3]};
        const std::string templates = DataText(race.templates);
        std::smatch folder;
        if (std::regex_search(templates, folder, ground) && shapeOfFolder.count(folder[1]))
            race.shape = shapeOfFolder.at(folder[1]);
        levels.push_back(race);
    }
    return levels;
}

struct SWorldObject
{
    std::string name;
    MATH::SVector3<float> position;
    std::string physics, behaviors;
};

// The world objects (WOR blocks) of an objects file, one a line.
std::vector<SWorldObject> WorldObjects(const std::string& text)
{
    const std::regex wor("\\[WOR \\[GAM \\[BAS \"([^\"]+)\" [A-Z] [A-Z]\\] \\(([-0-9.]+),([-0-9.]+),([-0-9.]+)\\)"
                         "[^\\]]*\\] \"([^\"]*)\" \"[^\"]*\" \"[^\"]*\" \"([^\"]*)\"\\]");
    std::vector<SWorldObject> objects;
    for (std::sregex_iterator it(text.begin(), text.end(), wor), end; it != end; ++it)
        objects.push_back({(*it)[1],
                           {std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4])},
                           (*it)[5],
                           (*it)[6]});
    return objects;
}

// Distance in cells from a world point to the middle of the shape's track.
float CellsFromMiddle(const MATH::SVector3<float>& p, int shape)
{
    using namespace TOOLS::TRACK;
    // World back to the shape's cell coordinates (cell centres at index + 0.5).
    const float column = (p.x / 2000.0f + 0.5f) * Cells, row = (p.z / 2000.0f + 0.5f) * Cells;
    return DistanceToCentre(column, row, shape);
}

bool HasBehavior(const std::string& list, const std::string& key)
{
    std::istringstream in(list);
    for (std::string b; std::getline(in, b, '/');)
        if (b == key)
            return true;
    return false;
}
}

TEST(TrackLine, EveryRaceLevelsLineFollowsItsTracksMiddleAndCloses)
{
    CInRuntimeTree here;
    const std::vector<SRaceLevel> levels = RaceLevels();
    ASSERT_GE(levels.size(), 4u);
    for (const SRaceLevel& level : levels)
    {
        SCOPED_TRACE(level.name);
        ASSERT_GE(level.shape, 0) << "no known ground in " << level.templates;
        const std::string objects = DataText(level.objects);
        const std::size_t at = objects.find("[RLI");
        ASSERT_NE(at, std::string::npos);
        std::istringstream block(objects.substr(at, objects.find(']', objects.find(']', at) + 1) - at + 1));
        AI::CRacingLine line(block);
        ASSERT_GT(line.PointCount(), 200u);
        MATH::SVector3<float> sum(0, 0, 0);
        for (std::size_t i = 0; i < line.PointCount(); ++i)
        {
            EXPECT_LT(CellsFromMiddle(line.Point(i), level.shape), 1.0f) << i;
            // The last piece takes up to half a piece more.
            EXPECT_LE(line.Segment(i).Length(), 1.5f * AI::SplitLength + 1e-3f) << i;
            sum += line.Segment(i);
        }
        EXPECT_LT(sum.Length(), 1e-2f);
        // Each piece leads to the next point.
        for (std::size_t i = 0; i < line.PointCount(); ++i)
            EXPECT_LT((line.Point(i) + line.Segment(i) - line.Point(i + 1)).Length(), 1e-2f) << i;
    }
}

TEST(TrackObjects, CarsAndPadsStandOnTheirOwnRoadAndCarsAndTurretsTakeSplashes)
{
    CInRuntimeTree here;
    int hosted = 0;
    for (const SRaceLevel& level : RaceLevels())
    {
        // A network copy's cars, turrets and pads come from the host.
        if (level.name.size() > 3 && level.name.compare(level.name.size() - 3, 3, "Net") == 0)
            continue;
        SCOPED_TRACE(level.name);
        ++hosted;
        ASSERT_GE(level.shape, 0) << "no known ground in " << level.templates;
        int cars = 0, turrets = 0, pads = 0;
        for (const SWorldObject& object : WorldObjects(DataText(level.objects)))
        {
            SCOPED_TRACE(object.name);
            const bool car = object.physics == "Car", turret = object.physics == "Turret";
            cars += car;
            turrets += turret;
            pads += object.physics == "PowerupPad";
            if (car || object.physics == "PowerupPad")
            {
                EXPECT_LE(CellsFromMiddle(object.position, level.shape), TOOLS::TRACK::HalfWidth);
            }
            if (car || turret)
            {
                EXPECT_TRUE(HasBehavior(object.behaviors, "SplashModel")) << object.behaviors;
            }
        }
        EXPECT_EQ(cars, 8);
        EXPECT_GT(turrets, 0);
        EXPECT_GT(pads, 0);
    }
    EXPECT_GE(hosted, 2);
}
