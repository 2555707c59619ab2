/*
 * Decodes picture files into RGBA pixels in memory and draws them as textured quads. Loading and
 * drawing are kept apart: Load() and SetImage() store pixels and drop the old GL texture, and the
 * next Bind() uploads the new one. Cut() lets a single large picture supply many small ones, which
 * reach a texture through SetImage(). Pixels stay top row first in memory and are turned over only
 * for the upload.
 */
#include "console/ConsoleTexture.h"

#include "console/ConsoleGL.h"
#include "platform/base/DataPath.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace CONSOLE
{
void InitImageLibrary()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ilInit();
    iluInit();
    ilEnable(IL_CONV_PAL);
    // Every picture arrives with its first row at the top, whatever the file.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
}

// The picture is emptied first and again on failure, so a failed load leaves 0 by 0 and no old
// pixels. The DevIL image is deleted on both paths.
bool SConsoleImage::Load(const std::string& file)
{
    InitImageLibrary();
    *this = SConsoleImage();
    const std::string path = PLATFORM::ResolveDataPath(file);
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    bool ok = ilLoadImage(path.c_str()) == IL_TRUE;
    if (ok)
    {
        // Must be read before the conversion, after which the answer would be 4 for every file.
        sourceBytesPerPixel = ilGetInteger(IL_IMAGE_BPP);
        ok = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
    }
    if (ok)
    {
        width = ilGetInteger(IL_IMAGE_WIDTH);
        height = ilGetInteger(IL_IMAGE_HEIGHT);
        // The data belongs to the bound DevIL image and goes when that is deleted, so the pixels
        // are copied out.
        const ILubyte* data = ilGetData();
        if (width <= 0 || height <= 0 || !data)
            ok = false;
        else
            pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    }
    if (!ok)
    {
        const ILenum error = ilGetError();
        std::printf("An error occured while loading %s: %d (%s)\n", file.c_str(), static_cast<int>(error),
                    iluErrorString(error));
        *this = SConsoleImage();
    }
    ilBindImage(0);
    ilDeleteImages(1, &name);
    return ok;
}

SConsoleImage SConsoleImage::Cut(int x, int y, int w, int h) const
{
    SConsoleImage piece;
    piece.width = std::max(w, 0);
    piece.height = std::max(h, 0);
    piece.sourceBytesPerPixel = 4;
    // Zero bytes are transparent black; whatever the loop doesn't copy stays that way.
    piece.pixels.assign(static_cast<std::size_t>(piece.width) * piece.height * 4, 0);
    // In 64 bits: a position from a file may lie anywhere in the int range.
    for (int row = 0; row < piece.height; ++row)
    {
        const std::int64_t sy = static_cast<std::int64_t>(y) + row;
        if (sy < 0 || sy >= height)
            continue;
        // Clips the row to this picture. Cutting 5 columns at x = -2 from a picture 4 wide gives
        // from = 0 and to = 3, and the copy starts at column from - x = 2 of the piece.
        const int from = std::max(x, 0);
        const int to = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(x) + piece.width, width));
        if (from >= to)
            continue;
        std::memcpy(&piece.pixels[(static_cast<std::size_t>(row) * piece.width + (from - x)) * 4],
                    &pixels[(static_cast<std::size_t>(sy) * width + from) * 4], static_cast<std::size_t>(to - from) * 4);
    }
    return piece;
}

CConsoleTexture::~CConsoleTexture() { Release(); }

// The name is forgotten even without a context, when no GL call can be made; the next Bind() then
// makes a new texture.
void CConsoleTexture::Release()
{
    if (mTexture != 0 && HasGLContext())
        glDeleteTextures(1, &mTexture);
    mTexture = 0;
}

// After a failure mLoaded stays false, which makes Bind() and Draw() do nothing.
bool CConsoleTexture::Load(const char* file)
{
    Release();
    mLoaded = false;
    if (!file || !mImage.Load(file))
        return false;
    mLoaded = true;
    return true;
}

// An empty picture counts as not loaded, so Bind() never uploads a texture without pixels.
void CConsoleTexture::SetImage(SConsoleImage image)
{
    Release();
    mImage = std::move(image);
    mLoaded = mImage.width > 0 && mImage.height > 0;
}

bool CConsoleTexture::Bind()
{
    if (!mLoaded)
        return false;
    // Only the first call after a load uploads; later ones just bind. The pixels are kept, so the
    // texture can be made again.
    if (mTexture == 0)
    {
        // GL counts rows from the bottom: hand them over last row first.
        std::vector<std::uint8_t> flipped(mImage.pixels.size());
        const std::size_t stride = static_cast<std::size_t>(mImage.width) * 4;
        for (int row = 0; row < mImage.height; ++row)
            std::memcpy(&flipped[row * stride], &mImage.pixels[(mImage.height - 1 - row) * stride], stride);
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        // The rows are packed without gaps; an alignment of 8 set elsewhere would make GL expect
        // padding after rows of odd width.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // No mipmaps are made, so the minifying filter must not ask for them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mImage.width, mImage.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     flipped.data());
        return true;
    }
    glBindTexture(GL_TEXTURE_2D, mTexture);
    return true;
}

void CConsoleTexture::SetDrawSize(int w, int h)
{
    if (w >= 0)
        mDrawWidth = w;
    if (h >= 0)
        mDrawHeight = h;
}

// Returns to the 3D state only if the first switch returned true. Texturing is left off, so a
// caller with more textured pieces must enable it again, as DrawFrame() does.
void CConsoleTexture::Draw(int x, int y)
{
    if (!mLoaded)
        return;
    const bool entered = SwitchGLState(GLState2D);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    Bind();
    glColor4fv(mColour);
    // Repeating lets mU and mV lie outside 0 to 1, which scrolling backgrounds need. DrawPiece()
    // may set another mode on its own textures.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(mU, mV + mDV);
    glVertex2i(x, y + mDrawHeight);
    glTexCoord2f(mU + mDU, mV + mDV);
    glVertex2i(x + mDrawWidth, y + mDrawHeight);
    glTexCoord2f(mU, mV);
    glVertex2i(x, y);
    glTexCoord2f(mU + mDU, mV);
    glVertex2i(x + mDrawWidth, y);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    if (entered)
        SwitchGLState(GLState3D);
}
}
