#pragma once
#include "core/BaseObject.h"
#include "render/TextLayout.h"

#include <istream>
#include <string>
#include <vector>

namespace GRAPHICS
{
// A system face of a given height as bitmap display lists for the codes
// 32..127, with each character's advance.
class CRFont : public CBaseObject
{
public:
    CRFont(const std::string& name, const std::string& face, int height);
    explicit CRFont(std::istream& in);
    CRFont(const CRFont& other);
    ~CRFont() override;

    void Update() override {}
    void Draw() override {}
    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;

    // Draws the text from the current raster origin: the first baseline one
    // height below it, each further line height + lineSpacing lower, in the
    // current colour. Bytes the font does not hold are not drawn.
    void Print(const std::string& text, int lineSpacing, int wrapWidth) const;
    int Advance(unsigned char c) const { return CharAdvance(mAdvances, c); }

    std::string mFace;
    int mHeight = 0;
    unsigned int mLists = 0;
    int mAdvances[FontCodeCount] = {};

private:
    void Build();

    // Print's working lists, kept from call to call.
    mutable std::vector<STextLine> mLines;
    mutable std::string mBytes;
};
}
