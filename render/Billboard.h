#pragma once
#include "core/BaseObject.h"
#include "core/math/Vector.h"

#include <istream>
#include <string>

namespace GRAPHICS
{
class CRTexture;

// A camera-facing unit square with an image of its own, drawn at a position
// and a size (the far level of detail of spheres).
class CRBillboard : public CBaseObject
{
public:
    CRBillboard(const std::string& name, const std::string& imageFile);
    explicit CRBillboard(std::istream& in);
    ~CRBillboard() override;

    void ReadFile(std::istream& in) override;

    // Draws the square centred on the world position, facing the viewer,
    // through the modelview the current game world stored for this frame.
    // Without a game world nothing is drawn.
    void DrawAt(const MATH::SVector3<float>& position, float size);

    CRTexture* mTexture = nullptr; // owned
    unsigned int mDisplayList = 0;

private:
    void BuildDisplayList();
};
}
