#pragma once
// A closed line of points round the track, read from the data file a level's
// "RLI" block names, dropped onto the terrain on its first update and drawn
// as blue lines for inspection. A race level caches it by its name,
// "Racing Line", a child of "Game World"; the drivers do not read it.
//
// Line data file: records of six numbers, a point and a direction in grid
// units; grid cell centres map onto `dimensions` x `scale`, centred on 0.
// Directions longer than SplitLength are split into pieces of about that
// length along the ground plane.
#include "core/WorldObject.h"
#include "core/math/Vector.h"

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace AI
{
inline constexpr float SplitLength = 10.0f;
// How far above the laid points the line is drawn. On them, the ground's own
// depth would hide it in places: under a crest between two points, and where
// the ground's triangles and the line's pixels round their depths apart.
inline constexpr float DrawLift = 0.5f;

// The ground height under a world point (x, z); false when there is no
// ground to lay on.
using TGroundHeight = std::function<bool(float x, float z, float& height)>;

// Reads line records from a stream into world points and the vectors to the
// next point. A record that cannot be read in full, or whose direction is
// not finite or would take the line past 65536 points, ends the reading (a
// file that ends in blanks adds nothing). False (nothing read) for a grid
// size that is not above 0.
bool ReadLineRecords(std::istream& in, const MATH::SVector3<float>& dimensions, float gridSize, float scale,
                     std::vector<MATH::SVector3<float>>& points, std::vector<MATH::SVector3<float>>& segments);

// Drops every point onto the ground and makes each segment the vector to the
// next point, the last one wrapping to the first. False (nothing changed)
// for an empty line or a missing ground.
bool LayOnGround(std::vector<MATH::SVector3<float>>& points, std::vector<MATH::SVector3<float>>& segments,
                 const TGroundHeight& ground);

class CRacingLine : public CWorldObject
{
public:
    CRacingLine();
    explicit CRacingLine(std::istream& in);
    CRacingLine(const CRacingLine& other);
    ~CRacingLine() override;

    // Lays the line on the current race level's ground while it is dirty;
    // no children, behaviours or physics.
    void Update() override;
    // One batch of blue lines in the opaque pass.
    void Draw() override;
    CBaseObject* Clone() override { return new CRacingLine(*this); }
    void ReadFile(std::istream& in) override;

    // Reads the data file (nothing when it cannot be opened).
    void Build();
    // Lays the line with this ground; true when it was laid.
    bool Lay(const TGroundHeight& ground);

    std::size_t PointCount() const { return mPoints.size(); }
    // Both wrap past the end; the line must not be empty.
    const MATH::SVector3<float>& Point(std::size_t index) const { return mPoints[index % mPoints.size()]; }
    const MATH::SVector3<float>& Segment(std::size_t index) const { return mSegments[index % mSegments.size()]; }
    bool IsDirty() const { return mDirty; }
    void SetDirty() { mDirty = true; }

    std::vector<MATH::SVector3<float>> mPoints;
    std::vector<MATH::SVector3<float>> mSegments;
    std::string mFile;
    MATH::SVector3<float> mDimensions{0.0f, 0.0f, 0.0f};
    float mGridSize = 0.0f;
    float mScale = 1.0f;
    bool mDirty = true;

private:
    // Both ends of every drawn line, built when the line is laid.
    std::vector<MATH::SVector3<float>> mLineEnds;
};
}
