// Renders the console fonts from a TrueType face into atlas pictures with
// their ".font" tables, and draws the skin map of the default skin. Output is
// the same for the same face on every run.
#include "tools/textures/PngWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Drawing goes through SPicture, which starts fully transparent and takes colours packed as
// 0xRRGGBBAA. main opens one FreeType library and hands it to WriteFont for two sizes, then to
// WriteSkinMap; each of these opens and closes its own face, draws into its own picture and saves
// it last. DrawGlyph serves both, putting glyph coverage in the alpha byte. The steps are chained,
// so the first failure skips those after it and sets the exit code.
struct SPicture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    SPicture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, std::uint32_t colour)
    {
        // Points outside the picture are dropped, so shapes and glyphs may hang over the edge
        // without writing past rgba.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = colour >> 24;
        p[1] = (colour >> 16) & 255;
        p[2] = (colour >> 8) & 255;
        p[3] = colour & 255;
    }
    void Fill(int x, int y, int w, int h, std::uint32_t colour)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Set(i, j, colour);
    }
};

bool WritePng(const std::string& path, const SPicture& picture)
{
    return TOOLS::WriteRGBA(path, picture.width, picture.height, picture.rgba);
}

// Draws one glyph's coverage as white at (x, baseline) into the picture.
int DrawGlyph(FT_Face face, unsigned code, SPicture& picture, int x, int baseline, int clipRight, std::uint32_t rgb)
{
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return 0;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
        for (unsigned col = 0; col < g->bitmap.width; ++col)
        {
            const int px = x + g->bitmap_left + static_cast<int>(col);
            const int py = baseline - g->bitmap_top + static_cast<int>(row);
            // Coverage left of the pen or from clipRight on is dropped, so a glyph that overhangs
            // its advance cannot spill into the neighbouring atlas cell.
            if (px < x || px >= clipRight)
                continue;
            const std::uint8_t a = g->bitmap.buffer[row * g->bitmap.pitch + col];
            // Coverage replaces the stored pixel instead of blending with it; zero coverage is
            // skipped so that it does not erase what is already there.
            if (a)
                picture.Set(px, py, (rgb << 8) | a);
        }
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest, so 480 (7.5 pixels) gives 8.
    return static_cast<int>((g->advance.x + 32) >> 6);
}

// Packs the glyphs left to right in rows of equal height and adds each one's code, position and
// width to the table as it is drawn, so both files agree.
bool WriteFont(FT_Library library, const char* facePath, int pixels, const std::string& dir, const std::string& name)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, facePath, 0, &face) != 0)
        return false;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    // Both extents round up to whole pixels, so a fraction is not lost from the row: an ascender
    // of 845/64 gives (845 + 63) >> 6 = 14. FreeType's descender is negative below the baseline,
    // hence the minus sign.
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int cell = ascender + descender;
    SPicture atlas(256, 256);
    std::string table = name + ".png\n" + std::to_string(cell) + "\n";
    int x = 0, y = 0;
    for (unsigned code = 32; code < 256; ++code)
    {
        if (code >= 127 && code < 160)
            continue;
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0)
            continue;
        // The width is needed for wrapping before anything is drawn, and DrawGlyph then loads the
        // glyph again to render it. The minimum of 1 keeps a cell from being empty.
        const int advance = std::max(1, static_cast<int>((face->glyph->advance.x + 32) >> 6));
        if (x + advance > atlas.width)
        {
            x = 0;
            y += cell;
        }
        // Once a row no longer fits, the table ends with the last code placed, so it never names a
        // cell outside the picture.
        if (y + cell > atlas.height)
            break;
        DrawGlyph(face, code, atlas, x, y + ascender, x + advance, 0xFFFFFF);
        table += "{ " + std::to_string(code) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                 std::to_string(advance) + " }\n";
        x += advance;
    }
    FT_Done_Face(face);
    std::FILE* f = std::fopen((dir + "/" + name + ".font").c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(table.data(), 1, table.size(), f) == table.size();
    // fclose comes first in the chain so that the file is closed even after a short write; its
    // result counts because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok && WritePng(dir + "/" + name + ".png", atlas);
}

// The default skin's map: rows of looks 24 pixels apart (inactive, active,
// pressed); the layout matches data/console/default.skin.
void DrawFrameLook(SPicture& p, int x, int y, int w, int h, int look)
{
    const std::uint32_t fill[3] = {0x2A3A5AE0, 0x3A5A8AF0, 0x5A7AAAFF};
    const std::uint32_t edge[3] = {0x6080B0FF, 0x90B0E0FF, 0xC0D8FFFF};
    p.Fill(x, y, w, h, fill[look]);
    for (int i = x; i < x + w; ++i)
    {
        p.Set(i, y, edge[look]);
        p.Set(i, y + h - 1, edge[look]);
    }
    for (int j = y; j < y + h; ++j)
    {
        p.Set(x, j, edge[look]);
        p.Set(x + w - 1, j, edge[look]);
    }
}

// Draws within a 14 x 14 button: strokes run from 3 to 10, which leaves three pixels free on each
// side. A kind outside 0 to 6 draws nothing.
void DrawSymbol(SPicture& p, int x, int y, int kind)
{
    const std::uint32_t ink = 0xFFFFFFFF;
    for (int i = 3; i < 11; ++i)
        switch (kind)
        {
        case 0: // close: a cross
            p.Set(x + i, y + i, ink);
            p.Set(x + 13 - i, y + i, ink);
            break;
        case 1: // maximise: a box
            p.Set(x + i, y + 3, ink);
            p.Set(x + i, y + 4, ink);
            p.Set(x + i, y + 10, ink);
            p.Set(x + 3, y + i, ink);
            p.Set(x + 10, y + i, ink);
            break;
        case 2: // restore: a smaller box
            if (i > 4 && i < 10)
            {
                p.Set(x + i, y + 5, ink);
                p.Set(x + i, y + 9, ink);
                p.Set(x + 5, y + i, ink);
                p.Set(x + 9, y + i, ink);
            }
            break;
        case 3: // roll up: a bar
            p.Set(x + i, y + 7, ink);
            p.Set(x + i, y + 8, ink);
            break;
        case 4: // unroll: a plus
            p.Set(x + i, y + 7, ink);
            p.Set(x + 7, y + i, ink);
            break;
        case 5: // up arrow
            // The half-width grows from 0 at i = 3 to 3 at i = 10, so the arrow widens from 1 to 7
            // pixels downwards.
            for (int k = -(i - 3) / 2; k <= (i - 3) / 2; ++k)
                p.Set(x + 7 + k, y + i, ink);
            break;
        case 6: // down arrow
            for (int k = -(10 - i) / 2; k <= (10 - i) / 2; ++k)
                p.Set(x + 7 + k, y + i, ink);
            break;
        default:
            break;
        }
}

bool WriteSkinMap(FT_Library library, const char* facePath, const std::string& dir)
{
    SPicture map(256, 96);
    for (int look = 0; look < 3; ++look)
    {
        // The tallest piece is 20 pixels, so rows 24 apart do not touch, and the three of them end
        // at 72, where the title picture starts.
        const int y = look * 24;
        if (look < 2)
        {
            DrawFrameLook(map, 0, y, 8, 20, look);  // top-left corner
            DrawFrameLook(map, 8, y, 8, 20, look);  // top-right corner
            DrawFrameLook(map, 16, y, 8, 8, look);  // bottom-left corner
            DrawFrameLook(map, 24, y, 8, 8, look);  // bottom-right corner
            map.Fill(32, y, 8, 20, look ? 0x3A5A8AF0 : 0x2A3A5AE0); // top edge (title bar)
            map.Fill(32, y, 8, 1, 0x90B0E0FF);
            map.Fill(40, y, 8, 8, look ? 0x3A5A8AF0 : 0x2A3A5AE0); // bottom edge
            map.Fill(40, y + 7, 8, 1, 0x90B0E0FF);
            map.Fill(48, y, 8, 8, look ? 0x3A5A8AF0 : 0x2A3A5AE0); // left edge
            map.Fill(48, y, 1, 8, 0x90B0E0FF);
            map.Fill(56, y, 8, 8, look ? 0x3A5A8AF0 : 0x2A3A5AE0); // right edge
            map.Fill(63, y, 1, 8, 0x90B0E0FF);
        }
        for (int b = 0; b < 7; ++b)
        {
            // b is both the button's column and its symbol kind. The 14-pixel buttons stand 16
            // apart and cover x = 64 to 173, clear of the scroller parts at 176.
            const int x = 64 + b * 16;
            DrawFrameLook(map, x, y, 14, 14, look);
            DrawSymbol(map, x, y, b);
        }
        DrawFrameLook(map, 176, y, 14, 4, look);   // scroller top
        DrawFrameLook(map, 192, y, 14, 8, look);   // scroller middle
        DrawFrameLook(map, 208, y, 14, 4, look);   // scroller bottom
        // Uses the fill colour DrawFrameLook has for the next look up, so the part stands out from
        // the scroller pieces beside it.
        map.Fill(224, y, 14, 4, look ? 0x5A7AAAFF : 0x3A5A8AF0); // extendable part
    }
    map.Fill(240, 0, 14, 14, 0x10182880); // scroll track
    // Title picture at (0, 72), 96 x 16.
    FT_Face face = nullptr;
    if (FT_New_Face(library, facePath, 0, &face) == 0)
    {
        FT_Set_Pixel_Sizes(face, 0, 12);
        int x = 2;
        for (const char* c = "Console"; *c; ++c)
            x += DrawGlyph(face, static_cast<unsigned char>(*c), map, x, 72 + 12, 96, 0xE0E8FF);
        FT_Done_Face(face);
    }
    return WritePng(dir + "/skinmap.png", map);
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <face.ttf> <output folder>\n", argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return 1;
    const bool ok = WriteFont(library, argv[1], 14, argv[2], "sans-14") &&
                    WriteFont(library, argv[1], 12, argv[2], "sans-12") && WriteSkinMap(library, argv[1], argv[2]);
    FT_Done_FreeType(library);
    if (!ok)
        std::fprintf(stderr, "generate_console_assets: could not write the console assets\n");
    return ok ? 0 : 1;
}
