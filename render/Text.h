#pragma once
#include "render/GraphicsObject.h"

#include <istream>
#include <string>

namespace GRAPHICS
{
class CRFont;

// A string drawn with a font at its owner's position, with line breaks at
// newlines and optional wrapping at a pixel width.
class COText : public COBase
{
public:
    COText(const std::string& name, CRFont* font);
    explicit COText(std::istream& in);
    COText(const COText& other) = default;

    void Update() override {}
    void Draw() override;
    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;
    float GetRadius() override { return 0.0f; }

    // Sum of the advances of the text; 0 without a font.
    unsigned int GetTextWidth() const;

    CRFont* mFont = nullptr;
    std::string mText;
    int mLineSpacing = 0;
    int mWrapWidth = 0;
};
}
