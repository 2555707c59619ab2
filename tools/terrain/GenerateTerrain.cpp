// Writes the race track's images: the 8-bit grey height map and its RGBA
// colour map (colours are the terrain layers' key colours), the paint map's
// height image, the four layer textures, the paint grain, the "Shadow" blob,
// the particle sprite, the minimap picture and its two blips. All of it is
// computed from fixed formulas, so every build writes the same bytes.
#include "tools/terrain/TrackShape.h"
#include "tools/textures/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace TOOLS::TRACK;

struct SRGBA
{
    unsigned char r, g, b, a;
};

// Layer key colours, as the level's height-map block names them. They are
// light tints so that they also serve as the vertex colours that light the
// layer textures.
const SRGBA kAsphaltKey{200, 200, 200, 255};
const SRGBA kKerbKey{255, 230, 200, 255};
const SRGBA kGrassKey{200, 255, 200, 255};
const SRGBA kRockKey{230, 215, 200, 255};
constexpr float RockHeight = 0.42f;

unsigned char Byte(float v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::uint32_t Hash(int x, int y, int seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(seed) * 83492791u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// White noise in 0..1 that tiles with the period given.
float Grain(int x, int y, int seed, int period)
{
    return (Hash(((x % period) + period) % period, ((y % period) + period) % period, seed) & 0xFFFF) / 65535.0f;
}

bool Grey(const std::string& path, int w, int h, const std::vector<unsigned char>& values)
{
    return TOOLS::WritePacked(path, w, h, 1, values);
}

using TPixel = std::function<SRGBA(int x, int y)>;

bool Rgba(const std::string& path, int w, int h, const TPixel& pixel)
{
    std::vector<unsigned char> pixels;
    pixels.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const SRGBA p = pixel(x, y);
            pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
        }
    return TOOLS::WriteRGBA(path, w, h, pixels);
}

// A tiling texture: a base colour varied by two scales of grain.
TPixel Layer(SRGBA base, float variation, int seed, int size)
{
    return [=](int x, int y) {
        const float fine = Grain(x, y, seed, size);
        const float coarse = 0.5f * (Grain(x / 4, y / 4, seed + 1, size / 4) + Grain(x / 4 + 1, y / 4, seed + 1, size / 4));
        const float f = 1.0f + variation * (0.6f * (fine - 0.5f) + 0.8f * (coarse - 0.5f));
        return SRGBA{Byte(base.r / 255.0f * f), Byte(base.g / 255.0f * f), Byte(base.b / 255.0f * f), 255};
    };
}

// A round spot: alpha falls from `centre` in the middle to 0 at the rim.
TPixel Spot(SRGBA colour, float centre, float softness)
{
    return [=](int x, int y) {
        const float u = (x + 0.5f) / 32.0f - 1.0f, v = (y + 0.5f) / 32.0f - 1.0f;
        const float d = std::sqrt(u * u + v * v);
        float a = d >= 1.0f ? 0.0f : centre * std::pow(1.0f - d, softness);
        return SRGBA{colour.r, colour.g, colour.b, Byte(a)};
    };
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s <output directory> [track shape 0 or 1]\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const int shape = argc == 3 ? std::atoi(argv[2]) : 0;
    if (shape != 0 && shape != 1)
    {
        std::fprintf(stderr, "unknown track shape %s\n", argv[2]);
        return 2;
    }

    // Distance of every cell centre to the track's centre line, then heights
    // and cell kinds from it.
    std::vector<float> distance(static_cast<size_t>(Cells) * Cells);
    std::vector<unsigned char> height(distance.size()), paint(distance.size());
    for (int r = 0; r < Cells; ++r)
        for (int c = 0; c < Cells; ++c)
        {
            const size_t i = static_cast<size_t>(r) * Cells + c;
            distance[i] = DistanceToCentre(c + 0.5f, r + 0.5f, shape);
            height[i] = Byte(Height(c + 0.5f, r + 0.5f, distance[i]));
            // The paint layer lies one step above the ground.
            paint[i] = static_cast<unsigned char>(std::min(255, height[i] + 1));
        }
    auto key = [&](int c, int r) {
        const size_t i = static_cast<size_t>(r) * Cells + c;
        if (distance[i] < HalfWidth)
            return kAsphaltKey;
        if (distance[i] < HalfWidth + KerbWidth)
            return kKerbKey;
        return height[i] / 255.0f > RockHeight ? kRockKey : kGrassKey;
    };

    bool ok = Grey(dir + "track_height.png", Cells, Cells, height);
    ok &= Rgba(dir + "track_colour.png", Cells, Cells, key);
    ok &= Grey(dir + "paint_height.png", Cells, Cells, paint);

    ok &= Rgba(dir + "layer_asphalt.png", 64, 64, Layer({92, 92, 98, 255}, 0.35f, 3, 64));
    ok &= Rgba(dir + "layer_kerb.png", 64, 64, [](int x, int y) {
        // Red and white bands across the tile.
        const bool red = ((x + y) / 16) % 2 == 0;
        const float g = 0.9f + 0.1f * Grain(x, y, 5, 64);
        return red ? SRGBA{Byte(0.8f * g), Byte(0.15f * g), Byte(0.12f * g), 255}
                   : SRGBA{Byte(0.95f * g), Byte(0.95f * g), Byte(0.92f * g), 255};
    });
    ok &= Rgba(dir + "layer_grass.png", 64, 64, Layer({70, 130, 50, 255}, 0.5f, 7, 64));
    ok &= Rgba(dir + "layer_rock.png", 64, 64, Layer({128, 118, 104, 255}, 0.6f, 11, 64));
    ok &= Rgba(dir + "paint_grain.png", 64, 64, Layer({255, 255, 255, 255}, 0.8f, 13, 64));

    ok &= Rgba(dir + "shadow.png", 64, 64, [](int x, int y) {
        const float u = (x + 0.5f) / 32.0f - 1.0f, v = (y + 0.5f) / 32.0f - 1.0f;
        const float d = std::sqrt(u * u + v * v);
        return SRGBA{0, 0, 0, Byte(d >= 1.0f ? 0.0f : 0.7f * (1.0f - d * d))};
    });
    ok &= Rgba(dir + "particle.png", 64, 64, Spot({255, 255, 255, 255}, 1.0f, 0.6f));

    // The minimap picture: cell (c, r) of the map at pixel (c, r).
    ok &= Rgba(dir + "minimap_track.png", Cells, Cells, [&](int c, int r) {
        const size_t i = static_cast<size_t>(r) * Cells + c;
        if (distance[i] < HalfWidth)
            return SRGBA{70, 70, 76, 230};
        if (distance[i] < HalfWidth + KerbWidth)
            return SRGBA{230, 230, 230, 230};
        return SRGBA{40, 90, 40, static_cast<unsigned char>(90 + height[i] / 2)};
    });
    // Blips point towards -x of the picture; the minimap turns them to the
    // object's heading.
    ok &= Rgba(dir + "blip_local.png", 32, 32, [](int x, int y) {
        const float u = (x + 0.5f) / 16.0f - 1.0f, v = (y + 0.5f) / 16.0f - 1.0f;
        const bool inside = u > -0.9f && u < 0.8f && std::fabs(v) < (0.8f - u) * 0.55f;
        const bool rim = inside && !(u > -0.6f && u < 0.65f && std::fabs(v) < (0.55f - u) * 0.45f);
        return inside ? (rim ? SRGBA{20, 20, 20, 255} : SRGBA{255, 255, 255, 255}) : SRGBA{0, 0, 0, 0};
    });
    ok &= Rgba(dir + "blip_other.png", 32, 32, [](int x, int y) {
        const float u = (x + 0.5f) / 16.0f - 1.0f, v = (y + 0.5f) / 16.0f - 1.0f;
        const float d = std::sqrt(u * u + v * v);
        return d < 0.8f ? (d > 0.62f ? SRGBA{20, 20, 20, 255} : SRGBA{255, 255, 255, 255}) : SRGBA{0, 0, 0, 0};
    });

    if (!ok)
    {
        std::fprintf(stderr, "cannot write the terrain images to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
