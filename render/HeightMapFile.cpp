/*
 * Turns a text block into a built height map: ground size, two quoted image names, a scale, a
 * block size and then texture layers, read in that fixed order. The height image sets the grid,
 * one cell per pixel, and the colour image is accepted only at that same size, so heights are
 * loaded before colours. A bad image, block size or layer is written to the debug log and reading
 * carries on with a fallback. Build comes after all of these have been read.
 */
#include "render/HeightMap.h"

#include "render/ImageFile.h"
#include "render/Texture.h"

#include <istream>
#include <string>

namespace GRAPHICS
{
namespace
{
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// One 255th: byte 0 stays 0 and byte 255 becomes 1 within float rounding.
constexpr float ByteToUnit = 0.003921569f;

// Frees the decoded pixels however the reader returns.
struct SImageHolder
{
    IMAGEFILE::SImageFile image;
    ~SImageHolder() { IMAGEFILE::FreeImage(image); }
    bool Usable() const { return image.pixels && image.width > 0 && image.height > 0 && image.bytesPerPixel > 0; }
};
} // namespace

COHeightMap::COHeightMap(std::istream& in) : COBase("", kWhite, nullptr)
{
    COHeightMap::ReadFile(in);
}

// Returns false when a named image was refused, but the map still has heights then, from MakeFlat
// if need be. An empty name is a valid choice and does not count as a failure.
bool COHeightMap::LoadImages(const std::string& heightFile, const std::string& colourFile)
{
    mHeights.clear();
    mCellColors.clear();
    mColors.clear();
    mLayerWeights.clear();
    bool ok = true;
    if (heightFile.empty())
    {
        MakeFlat();
    }
    else
    {
        SImageHolder h;
        std::string error;
        h.image = IMAGEFILE::LoadPNG(heightFile.c_str(), &error);
        if (!h.Usable())
        {
            sDebugOut << "HEIGHTMAP: height image \"" << heightFile << "\" not read ("
                      << (error.empty() ? "no pixels" : error) << "); using one flat cell." << std::endl;
            MakeFlat();
            ok = false;
        }
        else if (h.image.width > MaxSide || h.image.height > MaxSide)
        {
            sDebugOut << "HEIGHTMAP: height image \"" << heightFile << "\" is " << h.image.width << "x"
                      << h.image.height << ", more than " << MaxSide << " cells a side; using one flat cell."
                      << std::endl;
            MakeFlat();
            ok = false;
        }
        else
        {
            mSegmentsX = h.image.width;
            mSegmentsZ = h.image.height;
            const size_t cells = static_cast<size_t>(mSegmentsX) * static_cast<size_t>(mSegmentsZ);
            const size_t step = static_cast<size_t>(h.image.bytesPerPixel);
            mHeights.reserve(cells);
            // Only the first byte of each pixel is used, so an RGBA image gives its red channel:
            // cell 10 reads byte 40. A byte of 128 becomes a height of about 0.502.
            for (size_t i = 0; i < cells; ++i)
                mHeights.push_back(h.image.pixels[i * step] * ByteToUnit);
        }
    }
    if (!colourFile.empty())
    {
        SImageHolder c;
        std::string error;
        c.image = IMAGEFILE::LoadPNG(colourFile.c_str(), &error);
        if (!c.Usable() || (c.image.bytesPerPixel != 3 && c.image.bytesPerPixel != 4))
        {
            sDebugOut << "HEIGHTMAP: colour image \"" << colourFile << "\" not read as RGB or RGBA"
                      << (error.empty() ? "" : " (" + error + ")") << "; ignored." << std::endl;
            ok = false;
        }
        else if (c.image.width != mSegmentsX || c.image.height != mSegmentsZ)
        {
            sDebugOut << "HEIGHTMAP: colour image \"" << colourFile << "\" is " << c.image.width << "x"
                      << c.image.height << ", the height image " << mSegmentsX << "x" << mSegmentsZ
                      << "; ignored." << std::endl;
            ok = false;
        }
        else
        {
            const size_t cells = static_cast<size_t>(mSegmentsX) * static_cast<size_t>(mSegmentsZ);
            const size_t step = static_cast<size_t>(c.image.bytesPerPixel);
            std::vector<MATH::SVector4<float>> colours;
            colours.reserve(cells);
            for (size_t i = 0; i < cells; ++i)
            {
                const unsigned char* p = c.image.pixels + i * step;
                const float alpha = step == 4 ? p[3] * ByteToUnit : 1.0f;
                colours.emplace_back(p[0] * ByteToUnit, p[1] * ByteToUnit, p[2] * ByteToUnit, alpha);
            }
            SetCellColours(colours);
        }
    }
    return ok;
}

void COHeightMap::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    ReadGraphicsBlock(in);
    float sizeX = 0.0f, sizeZ = 0.0f;
    // Read into locals because a failed extraction can overwrite its target with zero; the members
    // change only when both numbers parse. Clearing the stream lets the fields after them still be
    // read.
    if (in >> sizeX >> sizeZ)
    {
        mSizeX = sizeX;
        mSizeZ = sizeZ;
    }
    else
    {
        in.clear();
    }
    std::string heightFile, colourFile;
    ReadQuoted(in, heightFile);
    ReadQuoted(in, colourFile);
    LoadImages(heightFile, colourFile);

    // Stops at the scale's opening bracket or at the block's closing one, so a block without a
    // scale is not read past its end.
    while (in && in.peek() != '(' && in.peek() != ']' && in.peek() != EOF)
        in.get();
    MATH::SVector3<float> scale = mScale;
    if (in.peek() == '(' && in >> scale)
        mScale = scale;
    else
        in.clear();
    // When the block ends here, the failed integer read leaves the ']' in the stream, and the
    // layer loop below then stops at once.
    int blockSize = mBlockSize;
    if (in >> blockSize)
    {
        if (!SetBlockSize(blockSize))
            sDebugOut << "HEIGHTMAP: " << mName << " block size " << blockSize << " refused; using " << mBlockSize
                      << "." << std::endl;
    }
    else
    {
        in.clear();
    }

    // Layers up to the block's end: a quoted texture name and its key colour
    // (bytes 0..255) each.
    char ch = 0;
    while (in.get(ch) && ch != ']')
    {
        if (ch != '"')
            continue;
        const std::string texture = ReadToQuote(in);
        MATH::SVector4<float> key;
        if (!(in >> key))
        {
            in.clear();
            sDebugOut << "HEIGHTMAP: " << mName << " layer \"" << texture << "\" has no key colour; ignored."
                      << std::endl;
            continue;
        }
        CRTexture* layerTexture = FindTexture(texture);
        // A texture that is not found is only logged; the layer is still passed on, with a null
        // texture and its key colour.
        if (!layerTexture)
            sDebugOut << "HEIGHTMAP: " << mName << " layer texture \"" << texture << "\" not found." << std::endl;
        AddLayer(layerTexture, MATH::SVector4<float>(key.x * ByteToUnit, key.y * ByteToUnit, key.z * ByteToUnit,
                                                     key.w * ByteToUnit));
    }
    Build();
    mShadowTexture = FindTextureDeep("Shadow");
}
}
