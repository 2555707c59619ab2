/*
 * Renders text through one GL display list per character code. Build loads the face, records the
 * advances and compiles the lists, so it needs a current GL context; Print lays the text out with
 * those advances and calls the lists line by line.
 */
#include "render/Font.h"

#include "platform/BitmapFont.h"

#include <GL/glew.h>

namespace GRAPHICS
{
// Texts keep pointers to their fonts: a font refuses "delete".
CRFont::CRFont(const std::string& name, const std::string& face, int height) : CBaseObject(name)
{
    SetDeletable(false);
    mFace = face;
    mHeight = height;
    Build();
}

CRFont::CRFont(std::istream& in) : CBaseObject("")
{
    SetDeletable(false);
    CRFont::ReadFile(in);
}

CRFont::CRFont(const CRFont& other) : CBaseObject(other)
{
    SetDeletable(false);
    mFace = other.mFace;
    mHeight = other.mHeight;
    // The copy compiles lists of its own, since each destructor deletes the lists it holds.
    Build();
}

CRFont::~CRFont()
{
    if (mLists != 0)
        glDeleteLists(mLists, FontCodeCount);
}

CBaseObject* CRFont::Clone()
{
    return new CRFont(*this);
}

void CRFont::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    ReadQuoted(in, mFace);
    int height = 0;
    if (in >> height)
        mHeight = height;
    else
        in.clear();
    SkipToBlockEnd(in);
    Build();
}

void CRFont::Build()
{
    if (mLists != 0)
        glDeleteLists(mLists, FontCodeCount);
    // Cleared before loading, so after a failure Print sees 0 and draws nothing.
    mLists = 0;
    for (int& a : mAdvances)
        a = 0;
    PLATFORM::CBitmapFont font;
    std::string error;
    if (!font.Load(mFace, mHeight, true, &error))
    {
        sDebugOut << "Font \"" << mName << "\" (" << mFace << ", " << mHeight << ") not built: " << error << std::endl;
        return;
    }
    for (int i = 0; i < FontCodeCount; ++i)
        mAdvances[i] = font.Advance(static_cast<unsigned char>(FirstFontCode + i));
    mLists = glGenLists(FontCodeCount);
    if (mLists != 0)
        font.BuildDisplayLists(mLists);
}

void CRFont::Print(const std::string& text, int lineSpacing, int wrapWidth) const
{
    if (mLists == 0 || text.empty())
        return;
    glPushMatrix();
    glTranslatef(0.0f, static_cast<float>(mHeight), 0.0f);
    glPushAttrib(GL_LIST_BIT);
    // Byte codes are used directly as list offsets: code FirstFontCode + 5 calls list mLists + 5.
    // The pushed attribute restores the caller's base.
    glListBase(mLists - FirstFontCode);
    const float step = static_cast<float>(mHeight + lineSpacing);
    LayoutText(text, mAdvances, wrapWidth, mLines);
    for (const STextLine& line : mLines)
    {
        // mLines and mBytes are buffers reused between calls, so two Print calls on one font must
        // not overlap.
        DrawableBytes(text, line.start, line.count, mBytes);
        if (mBytes.empty())
            continue;
        glPushMatrix();
        // Height 16 and spacing 4 put row 2 at 40 from the first line.
        glTranslatef(0.0f, step * static_cast<float>(line.row), 0.0f);
        glRasterPos2f(0.0f, 0.0f);
        glCallLists(static_cast<GLsizei>(mBytes.size()), GL_UNSIGNED_BYTE, mBytes.data());
        glPopMatrix();
    }
    glPopAttrib();
    glPopMatrix();
}
}
