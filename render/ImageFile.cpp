/*
 * Decodes PNG and BMP files into tightly packed 8-bit pixels in malloc'ed buffers, and blends a
 * team colour into RGBA skins. A PNG passes from LoadPNG through ReadPNG, which opens the file and
 * settles the gamma, to ReadPNGStream, which drives libpng; a BMP is read whole into memory and
 * handed to DecodeBMP. Failures come back as an empty result with a reason, not as exceptions from
 * the decoders. The screen gamma is shared by the whole process and affects PNG reads only.
 */
#include "render/ImageFile.h"

#include "platform/base/ByteReader.h"
#include "platform/base/DataPath.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace GRAPHICS
{
namespace IMAGEFILE
{
namespace
{
// Atomic, so a thread that reads a PNG while another sets the gamma sees either the old value or
// the new one.
std::atomic<double> gScreenGamma{2.2};

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// libpng reports through these; the message is kept for the caller and the
// read is abandoned by the long jump back into ReadPNGStream.
struct SErrorSink
{
    // ReadPNG zeroes this first, so an empty string afterwards means that no reason was recorded.
    char message[200];
};

// libpng requires that an error handler never returns; the jump lands in the setjmp branch of
// ReadPNGStream, which does the freeing. A longer message is cut to fit the sink.
void PngError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<SErrorSink*>(png_get_error_ptr(png));
    if (sink)
        std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// Warnings are dropped and the read goes on.
void PngWarning(png_structp, png_const_charp)
{
}

// Kept free of C++ objects with destructors: a long jump may leave it at
// any libpng call.
bool ReadPNGStream(FILE* file, SPNGImage* out, SErrorSink* sink, double screenGamma)
{
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    {
        std::snprintf(sink->message, sizeof sink->message, "not a PNG file");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, sink, PngError, PngWarning);
    if (!png)
    {
        std::snprintf(sink->message, sizeof sink->message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    if (!info || !endInfo)
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
        std::snprintf(sink->message, sizeof sink->message, "libpng could not start");
        return false;
    }
    // The pointers are volatile because they change after setjmp; otherwise their values would be
    // indeterminate after the jump, and the cleanup could free the wrong address.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Reached a second time on any libpng error, including the png_error calls below. Both buffers
    // may still be null here, which free accepts.
    if (setjmp(png_jmpbuf(png)))
    {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, &endInfo);
        return false;
    }

    png_init_io(png, file);
    // The signature check has already consumed eight bytes of the file, and libpng must be told so
    // or it would look for the signature again.
    png_set_sig_bytes(png, 8);
    // Has to come before png_read_info, which raises the error for an image that is too wide or
    // too high.
    png_set_user_limits(png, MaxImageSide, MaxImageSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    // Normalise to 8-bit samples so that a row is exactly width x channels
    // bytes whatever the file's layout.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    png_set_packing(png);

    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma) && fileGamma > 0.0)
        png_set_gamma(png, screenGamma, fileGamma);
    else
        png_set_gamma(png, screenGamma, 0.45454545454545453);

    // With this set, png_read_image makes all the passes of an interlaced file itself. The update
    // call after it applies the transformations requested so far, so the channel count and row
    // size must be queried only after that: a palette image 100 wide with no transparency then
    // reports 3 channels and 300 bytes.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (channels < 1 || channels > 4 || png_get_bit_depth(png, info) != 8 ||
        rowBytes != static_cast<size_t>(width) * static_cast<size_t>(channels))
        png_error(png, "unexpected row layout after normalisation");

    // The side limit keeps this product small: at most 4096 x 4 x 4096 bytes, or 64 MiB.
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows);
    png_read_end(png, endInfo);

    // From here no libpng call can jump back, so the pixels can pass to the caller without being
    // freed by the error branch.
    std::free(rows);
    rows = nullptr;
    png_destroy_read_struct(&png, &info, &endInfo);

    out->width = width;
    out->height = height;
    out->bitDepth = 8;
    out->channels = channels;
    out->alphaBits = (channels == 2 || channels == 4) ? 8 : 0;
    out->pixels = pixels;
    out->palette = nullptr;
    return true;
}
} // namespace

double GetScreenGamma()
{
    return gScreenGamma.load();
}

void SetScreenGamma(double gamma)
{
    gScreenGamma.store(gamma);
}

// A value of 1.1 gives a screen gamma of 2.0. Because ReadPNG calls this for every file it opens,
// a valid environment value replaces whatever SetScreenGamma stored earlier.
void ApplyViewingGamma(const char* value)
{
    if (!value)
        return;
    double viewing = 0.0;
    char rest = 0;
    // A number and nothing after it but blanks; anything else is unreadable.
    if (std::sscanf(value, "%lf %c", &viewing, &rest) != 1)
        return;
    // Written as a negation so that NaN is refused too; the upper bound also keeps out infinity.
    if (!(viewing > 0.0) || viewing > 1e6)
        return;
    gScreenGamma.store(2.2 / viewing);
}

// The out pointer must not be null, and the record it points to is overwritten without freeing
// pixels it may hold.
bool ReadPNG(const char* path, SPNGImage* out, std::string* error)
{
    *out = SPNGImage{};
    const std::string resolved = PLATFORM::ResolveDataPath(path ? path : "");
    FILE* file = std::fopen(resolved.c_str(), "rb");
    if (!file)
    {
        SetError(error, std::string("cannot open: ") + std::strerror(errno));
        return false;
    }
    ApplyViewingGamma(std::getenv("VIEWING_GAMMA"));
    SErrorSink sink{};
    const bool ok = ReadPNGStream(file, out, &sink, gScreenGamma.load());
    const bool closed = std::fclose(file) == 0;
    if (ok && !closed)
    {
        std::free(out->pixels);
        *out = SPNGImage{};
        SetError(error, "error closing the file");
        return false;
    }
    if (!ok)
        SetError(error, sink.message[0] ? sink.message : "unreadable PNG");
    return ok;
}

SImageFile LoadPNG(const char* path, std::string* error)
{
    SPNGImage png;
    SImageFile image;
    if (!ReadPNG(path, &png, error))
        return image;
    // Ownership of the buffer moves to the returned image, so it is released through FreeImage and
    // not through the PNG record.
    image.pixels = png.pixels;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.bytesPerPixel = png.channels;
    return image;
}

SImageFile DecodeBMP(const unsigned char* data, size_t size, std::string* error)
{
    SImageFile image;
    PLATFORM::CByteReader reader(data, size);
    const std::uint8_t b = reader.U8();
    const std::uint8_t m = reader.U8();
    if (reader.Failed() || b != 'B' || m != 'M')
    {
        SetError(error, "not a BMP file");
        return image;
    }
    // The pixel offset sits at byte 10 and the info header starts right after it at byte 14, so
    // the fields can be read in sequence.
    reader.Seek(10);
    const std::uint32_t pixelOffset = reader.U32LE();
    const std::uint32_t infoSize = reader.U32LE();
    const std::int32_t width = reader.S32LE();
    const std::int32_t height = reader.S32LE();
    reader.U16LE(); // planes
    const std::uint16_t bits = reader.U16LE();
    const std::uint32_t compression = reader.U32LE();
    if (reader.Failed() || infoSize < 40)
    {
        SetError(error, "truncated BMP header");
        return image;
    }
    if ((bits != 24 && bits != 32) || compression != 0)
    {
        SetError(error, "unsupported BMP (only uncompressed 24 and 32 bits per pixel)");
        return image;
    }
    // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t rowsAbs = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || rowsAbs == 0 || width > MaxImageSide || rowsAbs > MaxImageSide)
    {
        SetError(error, "BMP size out of range");
        return image;
    }
    const size_t bytesPerPixel = bits / 8;
    // File rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes but
    // occupy 16.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t rows = static_cast<size_t>(rowsAbs);
    // The offset is tested first so that the subtraction cannot wrap round. The last row must
    // include its padding to be accepted.
    if (pixelOffset > size || stride * rows > size - pixelOffset)
    {
        SetError(error, "BMP pixel data is short");
        return image;
    }
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * rows));
    if (!pixels)
    {
        SetError(error, "out of memory");
        return image;
    }
    // Output keeps the format's bottom-row-first order, rows packed tightly;
    // a top-down file (negative height) is flipped into that order.
    const bool topDown = height < 0;
    for (size_t r = 0; r < rows; ++r)
    {
        const size_t sourceRow = topDown ? rows - 1 - r : r;
        const unsigned char* src = data + pixelOffset + sourceRow * stride;
        unsigned char* dst = pixels + r * rowBytes;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x)
        {
            const unsigned char* s = src + x * bytesPerPixel;
            unsigned char* d = dst + x * bytesPerPixel;
            // The file stores blue, green, red; the output is red first. A fourth byte is copied
            // as alpha unchanged.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (bytesPerPixel == 4)
                d[3] = s[3];
        }
    }
    image.pixels = pixels;
    image.width = width;
    image.height = static_cast<int>(rows);
    image.bytesPerPixel = static_cast<int>(bytesPerPixel);
    return image;
}

SImageFile LoadBMP(const char* path, std::string* error)
{
    const std::string resolved = PLATFORM::ResolveDataPath(path ? path : "");
    FILE* file = std::fopen(resolved.c_str(), "rb");
    if (!file)
    {
        SetError(error, std::string("cannot open: ") + std::strerror(errno));
        return SImageFile{};
    }
    // Largest file an accepted image can need: headers plus full-size rows.
    const size_t limit = 1024 + static_cast<size_t>(MaxImageSide) * MaxImageSide * 4 + 1024 * 1024;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Checked after each chunk, so an oversized file is given up early instead of being read
        // to its end.
        if (bytes.size() > limit)
        {
            std::fclose(file);
            SetError(error, "BMP file too large");
            return SImageFile{};
        }
    }
    std::fclose(file);
    return DecodeBMP(bytes.data(), bytes.size(), error);
}

// The record is reset, so a second call on it frees only nulls. A copy of the record shares the
// same buffers and must not be used or freed afterwards.
void FreeImage(SImageFile& image)
{
    std::free(image.pixels);
    std::free(image.second);
    image = SImageFile{};
}

// Rounds to the nearest byte and clamps: 0.5 gives 128, 1.0 gives 255. The negated test sends NaN
// to 0 along with negatives.
unsigned char ColourByte(float c)
{
    const float v = c * 255.0f + 0.5f;
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

unsigned char TintChannel(unsigned char value, unsigned char alpha, unsigned char team)
{
    if (alpha == 255)
        return value;
    if (alpha == 0)
        return team;
    const float t = alpha / 255.0f;
    // With value 200, alpha 128 and team 100 this is about 100.4 + 49.8 + 0.5, giving 150.
    const float v = t * value + (1.0f - t) * team + 0.5f;
    if (v <= 0.0f)
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

void TintImage(SImageFile& image, const float colour[3])
{
    if (image.bytesPerPixel != 4 || !image.pixels || image.width <= 0 || image.height <= 0)
        return;
    const unsigned char team[3] = {ColourByte(colour[0]), ColourByte(colour[1]), ColourByte(colour[2])};
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i)
    {
        unsigned char* p = image.pixels + i * 4;
        const unsigned char a = p[3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            p[c] = TintChannel(p[c], a, team[c]);
        // Only fully clear pixels have their alpha changed. Partly clear ones keep it, so tinting
        // the same image twice blends the colour into them again.
        if (a == 0)
            p[3] = 255;
    }
}
}
}
