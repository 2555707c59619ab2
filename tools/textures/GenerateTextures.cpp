// Writes the game's generated textures: sky faces, HUD and menu images,
// billboard sprites and the team skin images. Everything is computed from
// fixed formulas, so every build produces the same bytes.
#include "tools/textures/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
struct SColour
{
    float r, g, b, a;
};

SColour Mix(const SColour& x, const SColour& y, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

unsigned char Byte(float v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Smooth deterministic value noise in 0..1.
float Hash(int x, int y, int seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y, int seed)
{
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

using TShader = std::function<SColour(float u, float v)>; // u, v in 0..1, v = 0 at the top row

bool Write(const std::string& dir, const std::string& name, int w, int h, const TShader& shader)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const SColour c = shader((x + 0.5f) / w, (y + 0.5f) / h);
            unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    const std::string path = dir + "/" + name;
    if (!TOOLS::WriteRGBA(path, w, h, pixels))
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

const SColour kZenith{0.10f, 0.22f, 0.55f, 1};
const SColour kHorizon{0.62f, 0.78f, 0.95f, 1};
const SColour kGround{0.24f, 0.36f, 0.16f, 1};
const SColour kHill{0.17f, 0.28f, 0.14f, 1};

// A side of the sky: zenith blue at the top, pale at the horizon (the middle
// row), a band of hills and the ground below. Each side has its own hills;
// the sky edge colours match so the corners meet.
TShader SkySide(int seed)
{
    return [seed](float u, float v) {
        const float hill = 0.5f - 0.06f * Noise(u * 6.0f, 0.5f, seed) - 0.03f * Noise(u * 17.0f, 0.5f, seed + 1);
        if (v > 0.5f)
            return Mix(kHill, kGround, (v - 0.5f) * 4.0f);
        if (v > hill)
            return kHill;
        SColour sky = Mix(kZenith, kHorizon, std::pow(v / 0.5f, 1.6f));
        const float cloud = Noise(u * 8.0f + seed * 3.1f, v * 14.0f, seed + 7);
        if (v < 0.4f && cloud > 0.72f)
            sky = Mix(sky, SColour{1, 1, 1, 1}, (cloud - 0.72f) * 2.5f);
        return sky;
    };
}

bool Sky(const std::string& dir)
{
    bool ok = true;
    const char* sides[] = {"sky_north.png", "sky_south.png", "sky_west.png", "sky_east.png"};
    for (int i = 0; i < 4; ++i)
        ok &= Write(dir, sides[i], 128, 128, SkySide(11 + i));
    ok &= Write(dir, "sky_up.png", 128, 128, [](float u, float v) {
        const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        return Mix(Mix(kZenith, SColour{0.06f, 0.14f, 0.42f, 1}, 1 - d), kZenith, d * 0.2f);
    });
    ok &= Write(dir, "sky_down.png", 128, 128, [](float u, float v) {
        return Mix(kGround, kHill, Noise(u * 10, v * 10, 3));
    });
    return ok;
}

bool Hud(const std::string& dir)
{
    bool ok = true;
    // A translucent read-out panel with an opaque border.
    ok &= Write(dir, "hud_panel.png", 128, 32, [](float u, float v) {
        const bool border = u < 0.03f || u > 0.97f || v < 0.1f || v > 0.9f;
        return border ? SColour{0.95f, 0.85f, 0.25f, 1} : SColour{0.05f, 0.05f, 0.12f, 0.6f};
    });
    // The game's emblem: a paint splat of four colours on a clear ground.
    ok &= Write(dir, "hud_logo.png", 128, 64, [](float u, float v) {
        const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
        const float angle = std::atan2(y, x);
        const float r = std::hypot(x * 0.5f, y) * 2.0f;
        const float edge = 0.8f + 0.15f * std::sin(angle * 7.0f);
        if (r > edge)
            return SColour{0, 0, 0, 0};
        const int quarter = static_cast<int>((angle + 3.14159265f) / 1.5707964f) & 3;
        const SColour colours[4] = {{0.9f, 0.15f, 0.1f, 1}, {0.1f, 0.3f, 0.9f, 1}, {0.1f, 0.75f, 0.2f, 1},
                                    {0.95f, 0.85f, 0.1f, 1}};
        return Mix(colours[quarter], SColour{1, 1, 1, 1}, r < 0.25f ? 1.0f - r * 4.0f : 0.0f);
    });
    // A thin cross for the screen centre.
    ok &= Write(dir, "hud_crosshair.png", 32, 32, [](float u, float v) {
        const bool bar = (std::fabs(u - 0.5f) < 0.05f || std::fabs(v - 0.5f) < 0.05f) &&
                         std::hypot(u - 0.5f, v - 0.5f) > 0.12f && std::hypot(u - 0.5f, v - 0.5f) < 0.45f;
        return bar ? SColour{1, 1, 1, 0.9f} : SColour{0, 0, 0, 0};
    });
    return ok;
}

bool Menu(const std::string& dir)
{
    bool ok = true;
    ok &= Write(dir, "menu_background.png", 256, 256, [](float u, float v) {
        const float stripe = 0.5f + 0.5f * std::sin((u + v) * 30.0f);
        return Mix(SColour{0.08f, 0.1f, 0.2f, 1}, SColour{0.14f, 0.18f, 0.32f, 1}, stripe * 0.6f + v * 0.4f);
    });
    ok &= Write(dir, "menu_button.png", 128, 32, [](float u, float v) {
        const float edge = std::min({u, 1 - u, v * 4, (1 - v) * 4});
        if (edge < 0.02f)
            return SColour{0.95f, 0.95f, 1.0f, 1};
        return Mix(SColour{0.25f, 0.35f, 0.7f, 0.85f}, SColour{0.1f, 0.15f, 0.4f, 0.85f}, v);
    });
    ok &= Write(dir, "menu_highlight.png", 128, 32, [](float u, float v) {
        const float edge = std::min({u, 1 - u, v * 4, (1 - v) * 4});
        if (edge < 0.02f)
            return SColour{1, 1, 1, 1};
        return Mix(SColour{0.95f, 0.7f, 0.15f, 0.9f}, SColour{0.8f, 0.4f, 0.05f, 0.9f}, v);
    });
    return ok;
}

bool Billboards(const std::string& dir)
{
    bool ok = true;
    // A conifer on a clear ground (the alpha test cuts the ground away).
    ok &= Write(dir, "tree.png", 64, 128, [](float u, float v) {
        const float x = std::fabs(u - 0.5f);
        if (v > 0.85f)
            return x < 0.06f ? SColour{0.35f, 0.22f, 0.1f, 1} : SColour{0, 0, 0, 0};
        const float tier = std::fmod(v * 3.0f, 1.0f);
        const float width = 0.1f + 0.35f * tier * (0.4f + v * 0.6f);
        if (x < width)
            return Mix(SColour{0.1f, 0.45f, 0.15f, 1}, SColour{0.05f, 0.28f, 0.1f, 1}, x / width);
        return SColour{0, 0, 0, 0};
    });
    // A soft glow for lights and far spheres.
    ok &= Write(dir, "flare.png", 64, 64, [](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
        return SColour{1.0f, 0.95f, 0.7f, a * a};
    });
    // A paint splash marker.
    ok &= Write(dir, "splash.png", 64, 64, [](float u, float v) {
        const float x = u - 0.5f, y = v - 0.5f;
        const float r = std::hypot(x, y) * 2.0f;
        const float edge = 0.7f + 0.2f * std::sin(std::atan2(y, x) * 5.0f);
        return r < edge ? SColour{0.9f, 0.2f, 0.6f, 1} : SColour{0, 0, 0, 0};
    });
    return ok;
}

// The splash pictures: paint blots in the four team colours sprayed over a
// dark ground, and the second splash's spray of stripes.
bool Splashes(const std::string& dir)
{
    const SColour teams[4] = {{0.9f, 0.15f, 0.1f, 1}, {0.15f, 0.35f, 0.95f, 1}, {0.2f, 0.8f, 0.25f, 1},
                              {0.95f, 0.85f, 0.15f, 1}};
    bool ok = true;
    ok &= Write(dir, "splash_title.png", 512, 256, [&](float u, float v) {
        SColour c = Mix(SColour{0.05f, 0.05f, 0.1f, 1}, SColour{0.12f, 0.12f, 0.22f, 1}, v);
        for (int i = 0; i < 4; ++i)
        {
            const float cx = 0.2f + 0.2f * i, cy = 0.5f + 0.12f * std::sin(i * 2.1f);
            const float x = (u - cx) * 2.0f, y = v - cy;
            const float r = std::hypot(x, y);
            const float edge = 0.16f + 0.04f * std::sin(std::atan2(y, x) * 7.0f + i) + 0.05f * Noise(u * 20, v * 20, i);
            if (r < edge)
                c = Mix(teams[i], SColour{1, 1, 1, 1}, std::max(0.0f, 0.3f - r * 2.0f));
        }
        // A track line under the blots.
        if (std::fabs(v - 0.82f) < 0.015f)
            c = SColour{0.9f, 0.9f, 0.9f, 1};
        return c;
    });
    ok &= Write(dir, "splash_team.png", 512, 256, [&](float u, float v) {
        const int band = std::clamp(static_cast<int>((u + v * 0.5f) * 6.0f) % 4, 0, 3);
        const float inBand = std::fmod((u + v * 0.5f) * 6.0f, 1.0f);
        const float spray = Noise(u * 40, v * 40, 9);
        if (v > 0.3f && v < 0.7f && inBand > 0.15f && spray > 0.25f)
            return Mix(teams[band], SColour{0, 0, 0, 1}, 0.3f * (1.0f - spray));
        return Mix(SColour{0.02f, 0.02f, 0.05f, 1}, SColour{0.1f, 0.1f, 0.15f, 1}, std::fabs(v - 0.5f) * 2);
    });
    return ok;
}

// The menus' selector frames: a bright rim and a faint glow inside, drawn
// under the selected button or value.
bool Selectors(const std::string& dir)
{
    return Write(dir, "menu_selector.png", 128, 32, [](float u, float v) {
        const float edge = std::min({u, 1 - u, v * 4, (1 - v) * 4});
        if (edge < 0.03f)
            return SColour{1.0f, 0.85f, 0.2f, 1};
        return SColour{1.0f, 0.8f, 0.2f, 0.25f};
    });
}

// The race HUD's images: the lap panel, the meter shared by the team bars and
// the paint meter (upper half empty, lower half full; the behaviours slide a
// window over it), the nozzle pictures and the arrows beside them.
bool RaceHud(const std::string& dir)
{
    bool ok = true;
    ok &= Write(dir, "hud_meter.png", 32, 128, [](float u, float v) {
        const float edge = std::min({u, 1 - u, std::fabs(v - 0.5f) * 2.0f, v, 1 - v});
        if (edge < 0.06f)
            return SColour{1, 1, 1, 1};
        return v < 0.5f ? SColour{0.1f, 0.1f, 0.1f, 0.5f} : SColour{1, 1, 1, 0.95f};
    });
    // Each nozzle: its spray pattern in white on a dark round plate.
    auto plate = [](float u, float v, bool spray) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        if (r > 1.0f)
            return SColour{0, 0, 0, 0};
        if (r > 0.9f)
            return SColour{0.9f, 0.9f, 0.9f, 1};
        return spray ? SColour{1, 1, 1, 1} : SColour{0.1f, 0.1f, 0.15f, 0.85f};
    };
    auto dot = [](float u, float v, float x, float y, float size) { return std::hypot(u - x, v - y) < size; };
    ok &= Write(dir, "nozzle_standard.png", 64, 64, [&](float u, float v) {
        return plate(u, v, std::fabs(v - 0.5f) < 0.06f && u > 0.2f && u < 0.8f);
    });
    ok &= Write(dir, "nozzle_shotgun.png", 64, 64, [&](float u, float v) {
        bool s = false;
        for (int i = -2; i <= 2; ++i)
            s |= dot(u, v, 0.7f, 0.5f + i * 0.1f, 0.05f);
        return plate(u, v, s || dot(u, v, 0.3f, 0.5f, 0.08f));
    });
    ok &= Write(dir, "nozzle_rain.png", 64, 64, [&](float u, float v) {
        bool s = false;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                s |= dot(u, v, 0.3f + 0.2f * i, 0.35f + 0.3f * j + 0.05f * i, 0.05f);
        return plate(u, v, s);
    });
    ok &= Write(dir, "nozzle_flare.png", 64, 64, [&](float u, float v) {
        const float a = std::atan2(v - 0.5f, u - 0.5f);
        const float r = std::hypot(u - 0.5f, v - 0.5f);
        return plate(u, v, r < 0.12f + 0.12f * std::pow(std::fabs(std::cos(a * 2.5f)), 8.0f));
    });
    ok &= Write(dir, "nozzle_default.png", 64, 64, [&](float u, float v) {
        return plate(u, v, dot(u, v, 0.5f, 0.5f, 0.15f));
    });
    ok &= Write(dir, "hud_arrow_left.png", 32, 32, [](float u, float v) {
        return (u > 0.2f && std::fabs(v - 0.5f) < (u - 0.2f) * 0.6f && u < 0.8f) ? SColour{1, 1, 1, 1}
                                                                                 : SColour{0, 0, 0, 0};
    });
    ok &= Write(dir, "hud_arrow_right.png", 32, 32, [](float u, float v) {
        return (u < 0.8f && std::fabs(v - 0.5f) < (0.8f - u) * 0.6f && u > 0.2f) ? SColour{1, 1, 1, 1}
                                                                                 : SColour{0, 0, 0, 0};
    });
    return ok;
}

// Skin images: the painted body is transparent (alpha 0) so the team colour
// fills it; dark opaque parts (glass, tyres, barrels) keep their artwork, and
// a half-transparent shading band blends the team colour towards black.
bool Skins(const std::string& dir)
{
    bool ok = true;
    ok &= Write(dir, "racerskin.png", 128, 128, [](float u, float v) {
        if (v > 0.4f && v < 0.55f && u > 0.2f && u < 0.8f)
            return SColour{0.1f, 0.15f, 0.2f, 1}; // windows
        if ((u < 0.12f || u > 0.88f) && (v < 0.25f || v > 0.75f))
            return SColour{0.05f, 0.05f, 0.05f, 1}; // tyres
        if (v > 0.85f)
            return SColour{0, 0, 0, 0.5f}; // lower shading
        if (std::fabs(u - 0.5f) < 0.04f)
            return SColour{1, 1, 1, 1}; // racing stripe
        return SColour{0, 0, 0, 0};
    });
    ok &= Write(dir, "turretskin.png", 64, 64, [](float u, float v) {
        if (std::fabs(u - 0.5f) < 0.08f && v < 0.45f)
            return SColour{0.2f, 0.2f, 0.22f, 1}; // barrel
        if (v > 0.8f)
            return SColour{0.3f, 0.3f, 0.3f, 1}; // base plate
        if (std::fmod(u * 8.0f, 1.0f) < 0.1f)
            return SColour{0, 0, 0, 0.4f}; // panel lines
        return SColour{0, 0, 0, 0};
    });
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Sky(dir) && Hud(dir) && Menu(dir) && Billboards(dir) && Skins(dir) && Splashes(dir) &&
                    Selectors(dir) && RaceHud(dir);
    return ok ? 0 : 1;
}
