#pragma once
#include <cstddef>
#include <string>

namespace GRAPHICS
{
namespace IMAGEFILE
{
// A decoded image. Pixels are exactly width x height x bytes-per-pixel bytes,
// rows tightly packed one after the other in the order the reader states
// (PNG: top row first; BMP: bottom row first, as the format stores them).
// The caller owns both buffers and releases them with FreeImage.
struct SImageFile
{
    unsigned char* pixels = nullptr;
    unsigned char* second = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
};

// What the PNG reader fills. After normalisation the pixels hold 8-bit
// samples: 1 channel grey, 2 grey + alpha, 3 RGB, 4 RGBA; rows top first.
struct SPNGImage
{
    unsigned int width = 0;
    unsigned int height = 0;
    int bitDepth = 0;
    int alphaBits = 0;
    int channels = 0;
    unsigned char* pixels = nullptr; // malloc'ed, width x height x channels
    void* palette = nullptr;         // always null: palettes are expanded
};

// The largest side either reader accepts; larger files are refused before
// any pixel memory is taken.
constexpr int MaxImageSide = 4096;

// Reads a PNG, normalised so that every row is width x channels bytes.
// False (with a reason in *error when given) on any failure; the record then
// holds no pixels.
bool ReadPNG(const char* path, SPNGImage* out, std::string* error = nullptr);

// The loaders the textures and the height map use. A file that cannot be
// read gives an empty image (no pixels, 0 x 0, 0 bytes per pixel) and the
// reason in *error.
SImageFile LoadPNG(const char* path, std::string* error = nullptr);
SImageFile LoadBMP(const char* path, std::string* error = nullptr);

// The same BMP decoding over bytes already in memory.
SImageFile DecodeBMP(const unsigned char* data, size_t size, std::string* error = nullptr);

void FreeImage(SImageFile& image);

// The process-wide screen gamma used for PNG reads (2.2 at start).
double GetScreenGamma();
void SetScreenGamma(double gamma);
// Applies VIEWING_GAMMA when it holds a positive number: the screen gamma
// becomes 2.2 divided by it. Zero, negative or unreadable values are ignored.
void ApplyViewingGamma(const char* value);

// Team tint of a skin: for 4-byte pixels, alpha 0 becomes the colour with
// alpha 255, alpha 255 stays, any other alpha blends the colour in by
// (1 - alpha/255). Images of other pixel sizes are left alone.
void TintImage(SImageFile& image, const float colour[3]);
// One channel of the tint, exposed for the table of cases.
unsigned char TintChannel(unsigned char value, unsigned char alpha, unsigned char team);
unsigned char ColourByte(float c);
}
}
