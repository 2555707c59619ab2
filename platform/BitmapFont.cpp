/*
 * Renders the characters of an installed face into 1-bit bitmaps and replays them as OpenGL
 * display lists. Load runs first: MatchFace turns the name into a font file and face index,
 * FreeType rasterises each character, and the rows are copied bottom first into the glyph table.
 * Advance and Glyph then read that table by character code, and BuildDisplayLists compiles it into
 * lists. The FreeType objects live only inside Load, so the later calls work from the copied bits
 * alone.
 */
#include "platform/BitmapFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <GL/gl.h>

#include <mutex>

namespace PLATFORM
{
namespace
{
// Serialises whole loads across all font objects; Advance, Glyph and BuildDisplayLists do not take
// it.
std::mutex gFontMutex;

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// fontconfig's best match for the name, or "" when there is none.
std::string MatchFace(const std::string& face, bool bold, int* index)
{
    // A configuration of our own, released after the lookup, rather than
    // fontconfig's process-wide one that lives until exit.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return "";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    if (!pattern)
    {
        FcConfigDestroy(config);
        return "";
    }
    if (bold)
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    if (match)
    {
        // The path belongs to the match, so it is copied into file before the match is destroyed.
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        // Without a reported index the caller's value stays, and Load starts it at 0, the first
        // face of the file.
        int i = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch)
            *index = i;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}
} // namespace

bool CBitmapFont::Load(const std::string& face, int height, bool bold, std::string* error)
{
    std::lock_guard<std::mutex> lock(gFontMutex);
    // Cleared before any check, so a failed load also retires the previous font: lookups then give
    // 0 or null, although mHeight already holds the new request.
    mLoaded = false;
    mGlyphs.assign(Count, SGlyph{});
    mHeight = height;
    if (height <= 0 || height > 512)
    {
        SetError(error, "font height out of range");
        return false;
    }
    int index = 0;
    mFile = MatchFace(face, bold, &index);
    if (mFile.empty())
    {
        SetError(error, "no installed face matches \"" + face + "\"");
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        SetError(error, "FreeType could not start");
        return false;
    }
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library, mFile.c_str(), index, &ftFace) != 0)
    {
        FT_Done_FreeType(library);
        SetError(error, "cannot open font file " + mFile);
        return false;
    }
    // The requested height is the whole cell (ascent plus descent), as a
    // system font height is; an em-based size would come out larger.
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    // FreeType counts in 1/64 pixel, so 16 pixels become 1024; the width left at zero makes the
    // horizontal scale follow the vertical one.
    request.height = static_cast<FT_Long>(height) * 64;
    if (FT_Request_Size(ftFace, &request) != 0)
    {
        FT_Done_Face(ftFace);
        FT_Done_FreeType(library);
        SetError(error, "font cannot be sized");
        return false;
    }
    for (int i = 0; i < Count; ++i)
    {
        SGlyph& glyph = mGlyphs[i];
        // A character that fails to load keeps its zeroed entry and does not fail the font.
        if (FT_Load_Char(ftFace, static_cast<FT_ULong>(First + i), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const FT_GlyphSlot slot = ftFace->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Rounds 1/64 pixels to the nearest whole: 480 (7.5 pixels) gives (480 + 32) >> 6 = 8. It
        // is set before the empty-bitmap test so that a space still moves the pen.
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.width == 0 || bitmap.rows == 0)
            continue;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.xOrigin = -slot->bitmap_left;
        // With 12 rows and a top 9 pixels above the baseline, 3 rows lie below it.
        glyph.yOrigin = glyph.height - slot->bitmap_top;
        // A row of 9 pixels takes 2 bytes; copying just these drops any padding in FreeType's
        // pitch.
        const int rowBytes = (glyph.width + 7) / 8;
        glyph.bits.assign(static_cast<size_t>(rowBytes) * glyph.height, 0);
        for (int row = 0; row < glyph.height; ++row)
        {
            // FreeType stores the top row first; glBitmap wants the bottom first.
            const unsigned char* src = bitmap.pitch >= 0
                                           ? bitmap.buffer + static_cast<long>(row) * bitmap.pitch
                                           : bitmap.buffer + static_cast<long>(glyph.height - 1 - row) * -bitmap.pitch;
            unsigned char* dst = glyph.bits.data() + static_cast<size_t>(glyph.height - 1 - row) * rowBytes;
            for (int b = 0; b < rowBytes; ++b)
                dst[b] = src[b];
        }
    }
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    mLoaded = true;
    return true;
}

int CBitmapFont::Advance(unsigned char code) const
{
    const SGlyph* glyph = Glyph(code);
    return glyph ? glyph->advance : 0;
}

const SGlyph* CBitmapFont::Glyph(unsigned char code) const
{
    // The upper bound is exclusive: 127 is the last code taken, and 'A' (65) reads entry 33.
    if (!mLoaded || code < First || code >= First + Count)
        return nullptr;
    return &mGlyphs[code - First];
}

void CBitmapFont::BuildDisplayLists(unsigned int firstList) const
{
    // Bitmap rows are byte aligned; the unpack state is captured when each
    // list is compiled.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    static const unsigned char kNoBits = 0;
    for (int i = 0; i < Count; ++i)
    {
        // Before a successful load the lists are still compiled, but empty, so calling them draws
        // and moves nothing.
        const SGlyph* glyph = mLoaded ? &mGlyphs[i] : nullptr;
        glNewList(firstList + static_cast<unsigned int>(i), GL_COMPILE);
        // An empty glyph passes with zero size: glBitmap draws nothing but still moves the raster
        // position by the advance.
        if (glyph)
            glBitmap(glyph->width, glyph->height, static_cast<float>(glyph->xOrigin),
                     static_cast<float>(glyph->yOrigin), static_cast<float>(glyph->advance), 0.0f,
                     glyph->bits.empty() ? &kNoBits : glyph->bits.data());
        glEndList();
    }
    glPopClientAttrib();
}
}
