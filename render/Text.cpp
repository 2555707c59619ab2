/*
 * Draws a string with a font at its owner's position, and reads the font name, string and layout
 * numbers from a file block. Without a font, Draw does nothing and the width is 0.
 */
#include "render/Text.h"

#include "render/Font.h"
#include "render/RenderServices.h"

#include <GL/glew.h>

namespace GRAPHICS
{
namespace
{
const float kWhite[4] = {1, 1, 1, 1};
}

COText::COText(const std::string& name, CRFont* font) : COBase(name, kWhite, nullptr)
{
    mFont = font;
}

COText::COText(std::istream& in) : COBase(SDefer{})
{
    COText::ReadFile(in);
}

CBaseObject* COText::Clone()
{
    return new COText(*this);
}

void COText::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    ReadGraphicsBlock(in);
    std::string font;
    ReadQuoted(in, font);
    mFont = FindResource<CRFont>(font);
    if (!mFont)
        sDebugOut << "Text \"" << mName << "\": font \"" << font << "\" not found" << std::endl;
    ReadQuoted(in, mText);
    int spacing = 0, wrap = 0;
    // Spacing and wrap width are optional: a failed read keeps the member's value, and clearing
    // the stream lets the next read go on.
    if (in >> spacing)
        mLineSpacing = spacing;
    else
        in.clear();
    if (in >> wrap)
        mWrapWidth = wrap;
    else
        in.clear();
    SkipToBlockEnd(in);
}

void COText::Draw()
{
    if (!mFont)
        return;
    SERVICES::Shader(mShader);
    MATH::SVector3<float> position;
    float scale = 1.0f;
    SERVICES::OwnerPose(this, &position, &scale);
    // Replaces the current matrix, so the text is placed by the owner's x and y alone, with depth
    // 0.
    glLoadIdentity();
    glTranslatef(position.x, position.y, 0.0f);
    COBase::Draw();
    mFont->Print(mText, mLineSpacing, mWrapWidth);
}

unsigned int COText::GetTextWidth() const
{
    return mFont ? TextWidth(mText, mFont->mAdvances) : 0;
}
}
