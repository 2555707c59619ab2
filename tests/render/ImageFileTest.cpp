/*
 * Checks the PNG and BMP loaders, the screen gamma setting and the team colour tint. PNG tests
 * write real files into a folder of their own and load them back, while the BMP tests mostly build
 * bytes in memory and hand them to DecodeBMP. Both loaders deliver tightly packed 8-bit samples,
 * but PNG pixels start with the top row and BMP pixels with the bottom row. A failed load must
 * leave an empty image and an error text. Loaded images are held in a guard that frees them,
 * whereas ReadPNG hands out a buffer that the test frees itself.
 */
#include "render/ImageFile.h"
#include "platform/base/ByteReader.h"
#include "tools/textures/PngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace GRAPHICS::IMAGEFILE;
namespace fs = std::filesystem;

namespace
{
// Gives each test a scratch folder that exists from SetUp to TearDown.
class ImageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run in parallel from sharing, and deleting,
        // one folder.
        mDir = fs::temp_directory_path() /
               ("tt_image_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    std::string Path(const std::string& name) const { return (mDir / name).string(); }

    static std::vector<unsigned char> ReadAll(const std::string& path)
    {
        // Stream buffer iterators copy raw bytes without skipping whitespace. A file that can't be
        // opened yields an empty vector.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path mDir;
};

// Frees the image when the scope ends, also when a failed ASSERT leaves the test early. It is used
// for failed loads too, so FreeImage has to accept an empty image. Copying a guard would make two
// owners of the same pixels.
struct SImageGuard
{
    SImageFile image;
    ~SImageGuard() { FreeImage(image); }
};

// Lets test data be listed as plain ints; a braced list of bytes would need a cast for values that
// aren't constants.
std::vector<unsigned char> Row(std::initializer_list<int> values)
{
    std::vector<unsigned char> r;
    for (int v : values)
        r.push_back(static_cast<unsigned char>(v));
    return r;
}
} // namespace

TEST_F(ImageFileTest, RgbaAndOddWidthRgbKeepTopRowFirstAndTightRows)
{
    // The two empty lists are the palette and its alpha values, and the last field turns
    // interlacing on.
    TOOLS::SPngLayout rgba{2, 2, PNG_COLOR_TYPE_RGBA, 8, {}, {}, false};
    ASSERT_TRUE(TOOLS::WritePNG(Path("a.png"), rgba,
                                {Row({1, 2, 3, 4, 5, 6, 7, 8}), Row({9, 10, 11, 12, 13, 14, 15, 16})}));
    SImageGuard a{LoadPNG(Path("a.png").c_str())};
    ASSERT_NE(a.image.pixels, nullptr);
    EXPECT_EQ(a.image.width, 2);
    EXPECT_EQ(a.image.height, 2);
    EXPECT_EQ(a.image.bytesPerPixel, 4);
    // An unbroken count from 1 to 16 proves both the row order and that nothing sits between the
    // rows.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.image.pixels[i], i + 1);

    // Width 3 RGB: 9 bytes per row, no padding between rows.
    TOOLS::SPngLayout rgb{3, 2, PNG_COLOR_TYPE_RGB, 8, {}, {}, false};
    ASSERT_TRUE(TOOLS::WritePNG(Path("b.png"), rgb,
                                {Row({1, 2, 3, 4, 5, 6, 7, 8, 9}), Row({10, 11, 12, 13, 14, 15, 16, 17, 18})}));
    SImageGuard b{LoadPNG(Path("b.png").c_str())};
    ASSERT_NE(b.image.pixels, nullptr);
    EXPECT_EQ(b.image.bytesPerPixel, 3);
    // Rows aligned to 4 bytes would put three filler bytes after the ninth, and pixels[9] would no
    // longer be 10.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(b.image.pixels[i], i + 1);
}

// Every layout libpng can store comes out as 8-bit samples, one row being
// exactly width x channels bytes (the checks run under ASan too).
TEST_F(ImageFileTest, LayoutsAreNormalised)
{
    struct SCase
    {
        const char* name;
        TOOLS::SPngLayout layout;
        std::vector<std::vector<unsigned char>> rows;
        int channels;
        std::vector<unsigned char> expected; // all pixels, top row first
    };
    // Samples below 8 bits are unpacked from the high bit down and stretched to the full range:
    // the bits of 0xA5 start 1, 0, 1, 0 and give 255, 0, 255, 0. Palette indices become colours,
    // so 0x10 at 2 bits reads as entries 0, 1, 0. A palette entry without a listed alpha is
    // opaque, which is why entry 1 ends in 255. 16-bit samples keep their high byte: 0x01FF
    // becomes 0x01, where rounding would give 2.
    const std::vector<SCase> cases = {
        {"grey1", {9, 1, PNG_COLOR_TYPE_GRAY, 1, {}, {}, false}, {Row({0xA5, 0x80})}, 1,
         {255, 0, 255, 0, 0, 255, 0, 255, 255}},
        {"grey8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {}, {}, false}, {Row({7, 200})}, 1, {7, 200}},
        {"grey8trns", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {}, {}, false}, {Row({7, 200})}, 2, {7, 255, 200, 255}},
        {"palette2", {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {10, 20, 30, 40, 50, 60}, {}, false}, {Row({0x10})}, 3,
         {10, 20, 30, 40, 50, 60, 10, 20, 30}},
        {"palettetrns", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {10, 20, 30, 40, 50, 60}, {0}, false}, {Row({0, 1})},
         4, {10, 20, 30, 0, 40, 50, 60, 255}},
        {"rgb16", {1, 1, PNG_COLOR_TYPE_RGB, 16, {}, {}, false}, {Row({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})}, 3,
         {0x12, 0x56, 0x9A}},
        {"greyalpha16", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {}, {}, false}, {Row({0xFE, 0, 0x01, 0xFF})}, 2,
         {0xFE, 0x01}},
        {"interlaced", {3, 3, PNG_COLOR_TYPE_GRAY, 8, {}, {}, true},
         {Row({1, 2, 3}), Row({4, 5, 6}), Row({7, 8, 9})}, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".png");
        if (std::string(c.name) == "grey8trns")
        {
            // A grey tRNS names one transparent grey level (here 1, which no
            // pixel uses), so every pixel gains an opaque alpha.
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            png_init_io(png, f);
            png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_color_16 grey{};
            grey.gray = 1;
            // The transparent grey must be set before png_write_info, which writes the chunks that
            // precede the pixel data.
            png_set_tRNS(png, info, nullptr, 0, &grey);
            png_write_info(png, info);
            std::vector<unsigned char> row = c.rows[0];
            png_write_row(png, row.data());
            png_write_end(png, nullptr);
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
        }
        else
        {
            ASSERT_TRUE(TOOLS::WritePNG(path, c.layout, c.rows));
        }
        // ReadPNG is called directly here because its result also reports bit depth, alpha bits
        // and palette.
        SPNGImage raw;
        ASSERT_TRUE(ReadPNG(path.c_str(), &raw));
        EXPECT_EQ(raw.channels, c.channels);
        EXPECT_EQ(raw.bitDepth, 8);
        EXPECT_EQ(raw.alphaBits, (c.channels == 2 || c.channels == 4) ? 8 : 0);
        // Palette images have been expanded to colours by now, so no palette is handed out.
        EXPECT_EQ(raw.palette, nullptr);
        // Copies exactly width x height x channels bytes, so a buffer that is too small shows up
        // as an overrun. The copy also lets the pixels be freed before the comparison can fail.
        std::vector<unsigned char> got(raw.pixels, raw.pixels + raw.width * raw.height * raw.channels);
        std::free(raw.pixels);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ImageFileTest, BrokenPngsFailCleanly)
{
    TOOLS::SPngLayout layout{16, 16, PNG_COLOR_TYPE_RGBA, 8, {}, {}, false};
    std::vector<std::vector<unsigned char>> rows(16, std::vector<unsigned char>(64));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            rows[y][x] = static_cast<unsigned char>(x * 7 + y * 13);
    ASSERT_TRUE(TOOLS::WritePNG(Path("good.png"), layout, rows));
    const std::vector<unsigned char> good = ReadAll(Path("good.png"));

    // Cut inside the signature, the header, the data and just before the end.
    for (size_t keep : {size_t(4), size_t(20), size_t(40), good.size() / 2, good.size() - 13})
    {
        SCOPED_TRACE(keep);
        WriteAll(Path("cut.png"), std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(keep)));
        std::string error;
        SImageGuard g{LoadPNG(Path("cut.png").c_str(), &error)};
        EXPECT_EQ(g.image.pixels, nullptr);
        EXPECT_EQ(g.image.width, 0);
        EXPECT_EQ(g.image.bytesPerPixel, 0);
        EXPECT_FALSE(error.empty());
    }

    // A header claiming 100000 x 100000 with a valid checksum is refused
    // before any pixel memory is taken.
    std::vector<unsigned char> huge = good;
    // 100000 as a big-endian 32-bit number. Width and height are stored at bytes 16 and 20 of a
    // PNG.
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
    std::copy(side, side + 4, huge.begin() + 16);
    std::copy(side, side + 4, huge.begin() + 20);
    // A chunk's checksum covers its type and data, here 4 + 13 bytes from offset 12, and follows
    // them at byte 29, high byte first. Without this update the file would be refused for its
    // checksum and the size limit would go untested.
    const uLong crc = crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    WriteAll(Path("huge.png"), huge);
    std::string error;
    SImageGuard h{LoadPNG(Path("huge.png").c_str(), &error)};
    EXPECT_EQ(h.image.pixels, nullptr);
    EXPECT_FALSE(error.empty());

    WriteAll(Path("text.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    SImageGuard t{LoadPNG(Path("text.png").c_str(), &error)};
    EXPECT_EQ(t.image.pixels, nullptr);
    SImageGuard m{LoadPNG(Path("missing.png").c_str(), &error)};
    EXPECT_EQ(m.image.pixels, nullptr);
    // A folder opens like a file and only fails when read.
    error.clear();
    SImageGuard d{LoadPNG(TT_SOURCE_DIR, &error)};
    EXPECT_EQ(d.image.pixels, nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    SImageGuard b{LoadBMP(TT_SOURCE_DIR, &error)};
    EXPECT_EQ(b.image.pixels, nullptr);
    EXPECT_FALSE(error.empty());
}

// The value divides the gamma: 2.2 / 1.1 = 2.0. Zero, negative numbers, null and text that isn't a
// number from start to end leave it unchanged, so "1.1x" is ignored as a whole.
TEST(ViewingGamma, OnlyPositiveNumbersChangeTheScreenGamma)
{
    const struct
    {
        const char* value;
        double expected;
    } cases[] = {{"1.1", 2.0}, {"0", 2.2}, {"-2", 2.2}, {"abc", 2.2}, {"", 2.2}, {"1.1x", 2.2}, {nullptr, 2.2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // The gamma is global, so each case starts from 2.2 again; otherwise the first case would
        // leave 2.0 for the rest.
        SetScreenGamma(2.2);
        ApplyViewingGamma(c.value);
        EXPECT_NEAR(GetScreenGamma(), c.expected, 1e-9);
    }
    // Later tests in the same process must not inherit the last value.
    SetScreenGamma(2.2);
}

namespace
{
// A BMP with a 40-byte info header; rows given in file order, padded here.
std::vector<unsigned char> MakeBMP(int width, int height, int bits, const std::vector<std::vector<unsigned char>>& rows,
                                   unsigned compression = 0)
{
    std::vector<unsigned char> pixels;
    for (const auto& r : rows)
    {
        pixels.insert(pixels.end(), r.begin(), r.end());
        // Every earlier row already ends on a multiple of 4, so the total size can stand in for
        // the length of this row. The filler is 0xEE rather than 0 so that padding copied into the
        // picture is noticed.
        while (pixels.size() % 4)
            pixels.push_back(0xEE);
    }
    std::vector<unsigned char> out;
    PLATFORM::CByteWriter w(out);
    w.U8('B');
    w.U8('M');
    w.U32LE(static_cast<std::uint32_t>(54 + pixels.size()));
    w.U32LE(0);
    // Pixels start right after the 14-byte file header and the 40-byte info header. This field
    // lies at byte 10 of the file.
    w.U32LE(54);
    w.U32LE(40);
    w.U32LE(static_cast<std::uint32_t>(width));
    // A negative height marks a file stored top row first; the cast keeps its two's complement
    // bits, so -2 is written as 0xFFFFFFFE.
    w.U32LE(static_cast<std::uint32_t>(height));
    w.U16LE(1);
    w.U16LE(static_cast<std::uint16_t>(bits));
    w.U32LE(compression);
    w.U32LE(0); // image size 0 is allowed and not relied on
    for (int i = 0; i < 4; ++i)
        w.U32LE(0);
    w.Bytes(pixels.data(), pixels.size());
    return out;
}
} // namespace

TEST(BmpReader, PaddedRowsAreUnpackedAndTopDownFilesFlipped)
{
    // Width 3, 24-bit: 9 bytes per row padded to 12. Stored bottom row first.
    const std::vector<std::vector<unsigned char>> bottomUp = {Row({3, 2, 1, 6, 5, 4, 9, 8, 7}),
                                                              Row({12, 11, 10, 15, 14, 13, 18, 17, 16})};
    // BMP stores blue first, so 3, 2, 1 becomes 1, 2, 3. The first row of the file stays first,
    // which means the decoded picture begins with its bottom row, unlike one from LoadPNG.
    const std::vector<unsigned char> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

    const auto file = MakeBMP(3, 2, 24, bottomUp);
    SImageGuard a{DecodeBMP(file.data(), file.size())};
    ASSERT_NE(a.image.pixels, nullptr);
    EXPECT_EQ(a.image.width, 3);
    EXPECT_EQ(a.image.height, 2);
    EXPECT_EQ(a.image.bytesPerPixel, 3);
    EXPECT_EQ(std::vector<unsigned char>(a.image.pixels, a.image.pixels + 18), expected);

    // The same picture stored top row first (negative height).
    const auto topDown = MakeBMP(3, -2, 24, {bottomUp[1], bottomUp[0]});
    SImageGuard b{DecodeBMP(topDown.data(), topDown.size())};
    ASSERT_NE(b.image.pixels, nullptr);
    EXPECT_EQ(b.image.height, 2);
    EXPECT_EQ(std::vector<unsigned char>(b.image.pixels, b.image.pixels + 18), expected);

    const auto bgra = MakeBMP(1, 1, 32, {Row({30, 20, 10, 40})});
    SImageGuard c{DecodeBMP(bgra.data(), bgra.size())};
    ASSERT_NE(c.image.pixels, nullptr);
    EXPECT_EQ(c.image.bytesPerPixel, 4);
    EXPECT_EQ(std::vector<unsigned char>(c.image.pixels, c.image.pixels + 4), Row({10, 20, 30, 40}));
}

TEST(BmpReader, MalformedFilesGiveAnEmptyImage)
{
    const auto good = MakeBMP(3, 2, 24, {Row({1, 2, 3, 4, 5, 6, 7, 8, 9}), Row({1, 2, 3, 4, 5, 6, 7, 8, 9})});
    struct SCase
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Cutting one byte from the good file only takes padding from its last row, and that is
    // refused too. The most negative height has no positive counterpart in 32 bits, so it has to
    // be rejected before its sign is changed. Two entries start as copies of the good file and are
    // damaged below.
    std::vector<SCase> cases = {
        {"empty", {}},
        {"signature only", {'B', 'M'}},
        {"short header", std::vector<unsigned char>(good.begin(), good.begin() + 30)},
        {"short pixels", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"wrong signature", good},
        {"1-bit", MakeBMP(8, 1, 1, {Row({0xFF})})},
        {"8-bit", MakeBMP(4, 1, 8, {Row({1, 2, 3, 4})})},
        {"compressed", MakeBMP(1, 1, 24, {Row({1, 2, 3})}, 1)},
        {"zero width", MakeBMP(0, 1, 24, {Row({})})},
        {"zero height", MakeBMP(1, 0, 24, {})},
        {"huge width", MakeBMP(1 << 20, 1, 24, {Row({1, 2, 3})})},
        {"most negative height", MakeBMP(1, INT32_MIN, 24, {Row({1, 2, 3})})},
        {"offset past end", good},
    };
    // Index 4 is the "wrong signature" entry and back() is "offset past end", so new cases must
    // not be put before the former or after the latter.
    cases[4].bytes[0] = 'X';
    // The offset is little-endian, so these two bytes make it 65535, far beyond the 78 bytes of
    // the file.
    cases.back().bytes[10] = 0xFF;
    cases.back().bytes[11] = 0xFF;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        SImageGuard g{DecodeBMP(c.bytes.data(), c.bytes.size(), &error)};
        EXPECT_EQ(g.image.pixels, nullptr);
        EXPECT_EQ(g.image.width, 0);
        EXPECT_EQ(g.image.height, 0);
        EXPECT_EQ(g.image.bytesPerPixel, 0);
        EXPECT_FALSE(error.empty());
    }
}

TEST(SkinTint, ChannelsFollowTheAlpha)
{
    const struct
    {
        int value, alpha, team, expected;
    } cases[] = {
        {200, 128, 255, 227}, // 200 t + 255 (1 - t) + 0.5 with t = 128/255
        {17, 255, 0, 17},     // opaque artwork is kept
        {17, 0, 99, 99},      // transparent becomes the team colour
        {0, 1, 255, 254},
        {255, 254, 0, 254},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TintChannel(static_cast<unsigned char>(c.value), static_cast<unsigned char>(c.alpha),
                              static_cast<unsigned char>(c.team)),
                  c.expected)
            << c.value << " " << c.alpha << " " << c.team;

    EXPECT_EQ(ColourByte(1.0f), 255);
    // 0.5 * 255 = 127.5 is rounded up, and values outside 0..1 are clamped first.
    EXPECT_EQ(ColourByte(0.5f), 128);
    EXPECT_EQ(ColourByte(-0.2f), 0);
    EXPECT_EQ(ColourByte(1.7f), 255);
}

TEST(SkinTint, OnlyFourBytePixelsAreTinted)
{
    const float red[3] = {1.0f, 0.0f, 0.0f};
    unsigned char rgba[12] = {9, 9, 9, 0, 200, 10, 10, 128, 1, 2, 3, 255};
    // The image only borrows the array on the stack, so it must not be passed to FreeImage or put
    // in an SImageGuard.
    SImageFile image{rgba, nullptr, 3, 1, 4};
    TintImage(image, red);
    // The fully transparent pixel takes the team colour and becomes opaque, while the
    // half-transparent one is blended and keeps its alpha of 128.
    const unsigned char expected[12] = {255, 0, 0, 255, 227, 5, 5, 128, 1, 2, 3, 255};
    EXPECT_EQ(0, std::memcmp(rgba, expected, 12));

    unsigned char rgb[3] = {0, 0, 0};
    SImageFile plain{rgb, nullptr, 1, 1, 3};
    // Three-byte pixels have no alpha to blend by, so the image is left as it is.
    TintImage(plain, red);
    EXPECT_EQ(rgb[0], 0);
}
