#pragma once
// Small PNG writer shared by the asset generator and the image tests.
// Output is deterministic: no time or text chunks, fixed compression.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace TOOLS
{
struct SPngLayout
{
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA; // libpng colour type
    int bitDepth = 8;
    std::vector<unsigned char> palette;   // RGB triples for palette images
    std::vector<unsigned char> trns;      // tRNS bytes (palette alphas)
    bool interlaced = false;
};

// rows: height rows of packed samples in the file's own layout, top row first.
inline bool EncodePNG(FILE* file, const SPngLayout& layout, const std::vector<std::vector<unsigned char>>& rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || static_cast<int>(rows.size()) != layout.height)
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    std::vector<png_bytep> pointers;
    for (const auto& r : rows)
        pointers.push_back(const_cast<png_bytep>(r.data()));
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
        palette.push_back(png_color{layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    // Every object with a destructor exists before this point: a long jump
    // from libpng must not skip one.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!layout.trns.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(layout.trns.data()), static_cast<int>(layout.trns.size()), nullptr);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

inline bool WritePNG(const std::string& path, const SPngLayout& layout, const std::vector<std::vector<unsigned char>>& rows)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = EncodePNG(file, layout, rows);
    return std::fclose(file) == 0 && ok;
}

// An 8-bit image of 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 (RGBA)
// samples a pixel, from width x height x channels bytes, top row first.
inline bool WritePacked(const std::string& path, int width, int height, int channels,
                        const std::vector<unsigned char>& pixels)
{
    static const int colourTypes[4] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGBA};
    if (channels < 1 || channels > 4)
        return false;
    SPngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = colourTypes[channels - 1];
    const long stride = static_cast<long>(width) * channels;
    std::vector<std::vector<unsigned char>> rows;
    for (int y = 0; y < height; ++y)
        rows.emplace_back(pixels.begin() + y * stride, pixels.begin() + (y + 1) * stride);
    return WritePNG(path, layout, rows);
}

// An 8-bit RGBA image from width x height x 4 bytes, top row first.
inline bool WriteRGBA(const std::string& path, int width, int height, const std::vector<unsigned char>& pixels)
{
    return WritePacked(path, width, height, 4, pixels);
}
}
