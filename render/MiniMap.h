#pragma once
#include "render/Surface.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class CWorldObject;

namespace GRAPHICS
{
class CRTexture;
class COHeightMap;

// The race's minimap: a HUD surface with the track picture, the paint of the
// paint map as points, and one rotated icon (a blip) for every racer, turret
// or power-up that asked for one in this frame.
class COMiniMapSurface : public COSurface
{
public:
    struct SBlip
    {
        int kind = 0;                  // 0 = the local player, 2 = any other object
        CWorldObject* object = nullptr; // not owned
        float colour[3] = {1, 1, 1};
        float size = 0.0f;             // half the icon's side, in HUD units
    };

    static constexpr int BlipKinds = 5;
    // The largest width or height a minimap may have, in HUD units: far
    // beyond any screen, and a bound on what its first draw allocates.
    static constexpr float MaxSide = 4096.0f;

    COMiniMapSurface(const std::string& name, float width, float height);
    explicit COMiniMapSurface(std::istream& in);
    COMiniMapSurface(const COMiniMapSurface& other);
    ~COMiniMapSurface() override;

    void Update() override {}
    void Draw() override;
    CBaseObject* Clone() override { return new COMiniMapSurface(*this); }
    // "width" and "height" outside 0 to MaxSide (or not a number) are
    // refused with a line and leave the size as it was.
    bool Command(const std::string& line) override;
    // A size outside 0 to MaxSide is refused with a line: the minimap is
    // then 0 x 0 and draws nothing.
    void ReadFile(std::istream& in) override;

    void FindBlipTextures();
    // Behaviours hand in their blips during the frame's update. A blip lives
    // for the frame it was pushed in: blips of an earlier frame that was not
    // drawn (a hidden HUD) are dropped, so no pointer to an object that has
    // died since is ever read and the list cannot grow.
    void AddBlip(const SBlip& blip);
    const std::vector<SBlip>& Blips() const { return mBlips; }

    // Where a grid point of the maps lies on the minimap, relative to its
    // centre: (width/2 - gx, gz - height/2).
    MATH::SVector2<float> GridToMap(const MATH::SVector2<float>& grid) const;
    // The icon's rotation in radians for a heading (the body's x axis): the
    // angle between the heading on the ground and +x, plus half a turn,
    // negative for headings towards -z; 0 for no heading.
    static float HeadingAngle(const MATH::SVector3<float>& heading);
    // The paint map's vertex shown at minimap column c and row r, or -1 when
    // the point lies outside the paint map.
    static int PaintVertex(const COHeightMap& paint, int column, int row);

    std::array<CRTexture*, BlipKinds> mBlipTextures{};

    // The size in whole HUD units, within 0 to MaxSide.
    static bool SaneSide(float side, int& out);

private:
    void DropStaleBlips();
    // The paint is a texture of one texel per minimap cell, drawn as one
    // quad; the paint map's change log says which texels to send again. It
    // covers the cells that show the paint map: no more than its grid.
    void UpdatePaintTexture(COHeightMap& paint, int width, int height);
    void SendPaintTexels(const COHeightMap& paint, int c0, int r0, int c1, int r1);
    void DrawPaint(COHeightMap& paint, int width, int height);
    void DrawBlip(const SBlip& blip, const COHeightMap& ground) const;

    std::vector<SBlip> mBlips;
    std::uint64_t mBlipFrame = 0;

    unsigned int mPaintTexture = 0; // made by the first draw with paint
    const COHeightMap* mPaintSource = nullptr;
    int mTextureWidth = 0, mTextureHeight = 0;
    std::uint64_t mPaintCursor = 0;
    std::vector<unsigned char> mTexels; // reused for every send
};
}
