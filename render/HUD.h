#pragma once
#include "core/BaseObject.h"

#include <istream>

namespace GRAPHICS
{
// Root of a level's 2D overlay: draws its HUD objects in a pixel-exact
// orthographic view, blended, without depth test or depth writes.
class CHUD : public CBaseObject
{
public:
    explicit CHUD(std::istream& in);
    CHUD(const CHUD& other) = default;

    void Draw() override;
    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;
};
}
