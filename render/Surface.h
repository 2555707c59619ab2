#pragma once
#include "core/math/Vector.h"
#include "render/GraphicsObject.h"

#include <istream>
#include <string>

namespace GRAPHICS
{
// A flat textured rectangle centred on its owner: HUD images, menu items,
// splash screens.
class COSurface : public COBase
{
public:
    COSurface(const std::string& name, float width, float height);
    explicit COSurface(std::istream& in);
    COSurface(const COSurface& other) = default;

    void Update() override {}
    void Draw() override;
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    void SetDefaultTexCoords();

    float mWidth = 0.0f;
    float mHeight = 0.0f;
    MATH::SVector2<float> mTexCoords[4];
};
}
