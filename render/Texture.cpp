/*
 * Loads PNG and BMP files into GL textures and manages who may delete the GL name. A load goes
 * through ReadImage, which decodes the file, then Upload, which swaps the old name for a new one
 * made by CreateGLTexture and frees the pixels. The tinted skin puts one step between the two,
 * colouring the pixels before they are uploaded. Copies share the GL name without owning it, so
 * the object that owns it has to outlive them.
 */
#include "render/Texture.h"

#include "core/math/Vector.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

namespace GRAPHICS
{
namespace
{
} // namespace

// Creates a texture and leaves it bound to GL_TEXTURE_2D. A pixel size outside 1 to 4 bytes still
// yields a name, but no image is specified for it.
void CreateGLTexture(const IMAGEFILE::SImageFile& image, unsigned int* name, int minFilter, int magFilter,
                     int wrapS, int wrapT)
{
    GLenum format = 0;
    switch (image.bytesPerPixel)
    {
    case 4: format = GL_RGBA; break;
    case 3: format = GL_RGB; break;
    case 2: format = GL_LUMINANCE_ALPHA; break;
    case 1: format = GL_LUMINANCE; break;
    default: break;
    }
    const int width = image.width > 0 ? image.width : 0;
    const int height = image.height > 0 ? image.height : 0;
    const int bpp = image.bytesPerPixel > 0 ? image.bytesPerPixel : 0;
    std::vector<unsigned char> zeros;
    const unsigned char* pixels = image.pixels;
    if (!pixels)
    {
        // Without pixels the texture is filled with zero bytes, so its contents are defined;
        // passing null to glTexImage2D would leave them undefined.
        zeros.assign(static_cast<size_t>(width) * height * (bpp ? bpp : 1), 0);
        pixels = zeros.data();
    }

    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    // The caller's unpack settings are saved here and restored at the end. Alignment 1 is needed
    // for tightly packed rows: 3 RGB pixels take 9 bytes, while the default alignment of 4 would
    // make GL step 12.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    if (format != 0)
        glTexImage2D(GL_TEXTURE_2D, 0, bpp, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    // Builds the whole mipmap chain, level 0 included, from real pixels only; the zero filling
    // stays a single level.
    if (format != 0 && image.pixels && width > 0 && height > 0)
        gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), width, height, format, GL_UNSIGNED_BYTE,
                          image.pixels);
    glPopClientAttrib();
}

// Graphics objects keep pointers to their textures, so a texture refuses
// "delete" (resources live as long as the graphics engine).
CRTexture::CRTexture(const std::string& name, const std::string& file) : CBaseObject(name)
{
    SetDeletable(false);
    mFile = file;
    if (!file.empty())
        CRTexture::Load(file);
}

CRTexture::CRTexture(std::istream& in) : CBaseObject("")
{
    SetDeletable(false);
    CRTexture::ReadFile(in);
}

// The copy uses the same GL name but does not own it, so destroying the copy leaves the original's
// texture intact.
CRTexture::CRTexture(const CRTexture& other)
    : CBaseObject(other), mFile(other.mFile), mGLName(other.mGLName), mWidth(other.mWidth),
      mHeight(other.mHeight), mOwnsGLName(false)
{
    SetDeletable(false);
}

CRTexture::~CRTexture()
{
    if (mGLName != 0 && mOwnsGLName)
        glDeleteTextures(1, &mGLName);
}

CBaseObject* CRTexture::Clone()
{
    return new CRTexture(*this);
}

void CRTexture::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    sDebugOut << DebugIndent(indent + 1) << "Source: " << mFile << std::endl;
    sDebugOut << DebugIndent(indent + 1) << "Size: " << mWidth << "x" << mHeight << std::endl;
}

void CRTexture::ReadTextureBlock(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    std::string file;
    ReadQuoted(in, file);
    // Has to come before the wrap letters are read: loading makes a new GL name set to repeat, and
    // the letters then change that texture.
    Load(file);
    char c = 0;
    // Reads up to and including the block's closing bracket. R repeats, C clamps, other characters
    // are passed over, and the last of several letters wins.
    while (in >> c && c != ']')
    {
        if (c == 'R' || c == 'C')
        {
            // Clamping keeps to the edge texels: the legacy clamp blends in the
            // black border under linear filtering, which seams the sky box.
            const GLint wrap = c == 'R' ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glBindTexture(GL_TEXTURE_2D, mGLName);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
    }
}

void CRTexture::ReadFile(std::istream& in)
{
    ReadTextureBlock(in);
}

IMAGEFILE::SImageFile CRTexture::ReadImage(const std::string& file)
{
    const size_t dot = file.rfind('.');
    // A name without a dot is compared as a whole. The match is exact, so "Png" fits neither
    // loader and gives a default image without a message.
    const std::string extension = dot == std::string::npos ? file : file.substr(dot + 1);
    std::string error;
    IMAGEFILE::SImageFile image;
    if (extension == "png" || extension == "PNG")
        image = IMAGEFILE::LoadPNG(file.c_str(), &error);
    else if (extension == "bmp" || extension == "BMP")
        image = IMAGEFILE::LoadBMP(file.c_str(), &error);
    if (!error.empty())
        sDebugOut << "Texture \"" << file << "\" not loaded: " << error << std::endl;
    return image;
}

// Takes over the image: its pixels are freed at the end, so the caller must not use them
// afterwards.
void CRTexture::Upload(IMAGEFILE::SImageFile& image, const std::string& file)
{
    // A shared name is only let go, not deleted. The object owns the name created next, even if it
    // began as a copy.
    if (mGLName != 0 && mOwnsGLName)
        glDeleteTextures(1, &mGLName);
    mGLName = 0;
    mOwnsGLName = true;
    CreateGLTexture(image, &mGLName, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    mFile = file;
    mWidth = image.width;
    mHeight = image.height;
    IMAGEFILE::FreeImage(image);
}

bool CRTexture::Load(const std::string& file)
{
    IMAGEFILE::SImageFile image = ReadImage(file);
    // An image that failed to load is uploaded too, so the object still gets a fresh GL name, and
    // the result is true either way.
    Upload(image, file);
    return true;
}

CRColoredSkin::CRColoredSkin(std::istream& in) : CRTexture(SDefer{})
{
    CRColoredSkin::ReadFile(in);
}

CBaseObject* CRColoredSkin::Clone()
{
    auto* copy = new CRColoredSkin(*this);
    // Both objects now draw with one GL name, and only one of them may delete it.
    copy->mOwnsGLName = false;
    return copy;
}

void CRColoredSkin::PrintDebug(int indent)
{
    CRTexture::PrintDebug(indent);
    sDebugOut << DebugIndent(indent + 1) << "Color: " << MATH::SVector3<float>(mColor[0], mColor[1], mColor[2])
              << std::endl;
}

void CRColoredSkin::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    // Skips to the bracket that opens the colour; the end-of-file test stops the loop when there
    // is none.
    while (in && in.peek() != '(' && in.peek() != EOF)
        in.get();
    MATH::SVector3<float> colour(mColor[0], mColor[1], mColor[2]);
    // The colour precedes the texture block and must be in mColor before Load tints with it. If it
    // cannot be read, the present colour stays and the stream is cleared for the blocks that
    // follow.
    if (in >> colour)
    {
        mColor[0] = colour.x;
        mColor[1] = colour.y;
        mColor[2] = colour.z;
    }
    else
    {
        in.clear();
    }
    SkipToBaseBlock(in);
    ReadTextureBlock(in);
    SkipToBlockEnd(in);
}

bool CRColoredSkin::Load(const std::string& file)
{
    IMAGEFILE::SImageFile image = ReadImage(file);
    // Tinting changes the decoded pixels themselves, so a later change of mColor shows only after
    // another load.
    IMAGEFILE::TintImage(image, mColor);
    Upload(image, file);
    return true;
}
}
