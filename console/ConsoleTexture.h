#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace CONSOLE
{
// An RGBA8 picture with its first row at the top, as DevIL loads it for us.
struct SConsoleImage
{
    int width = 0;
    int height = 0;
    int sourceBytesPerPixel = 0; // as the file held it, before conversion
    std::vector<std::uint8_t> pixels; // width * height * 4

    // Loads an image file through DevIL; prints the DevIL error on failure.
    bool Load(const std::string& file);
    // The rectangle (x, y from the top, w, h) as a new picture. Parts outside
    // this picture (or all of it, when the picture is empty) are transparent.
    SConsoleImage Cut(int x, int y, int w, int h) const;
};

// A picture drawn as a textured quad. The GL texture is made on first use
// (inside the drawing state), so loading needs no GL context.
class CConsoleTexture
{
public:
    CConsoleTexture() = default;
    ~CConsoleTexture();
    CConsoleTexture(const CConsoleTexture&) = delete;
    CConsoleTexture& operator=(const CConsoleTexture&) = delete;

    bool Load(const char* file);
    // Takes an already decoded picture (pieces cut from a skin map).
    void SetImage(SConsoleImage image);

    // Binds the texture, creating it first when needed; false when not loaded.
    bool Bind();
    // Draws the drawn part (u, v, du, dv) as a quad of the draw size at (x, y),
    // its lower-left corner in window coordinates.
    void Draw(int x, int y);
    // A negative value leaves that side unchanged.
    void SetDrawSize(int w, int h);

    int GetWidth() const { return mImage.width; }
    int GetHeight() const { return mImage.height; }
    int GetBytesPerPixel() const { return mImage.sourceBytesPerPixel; }
    bool IsLoaded() const { return mLoaded; }
    const SConsoleImage& Image() const { return mImage; }

    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mU = 0.0f, mV = 0.0f, mDU = 1.0f, mDV = 1.0f;
    int mDrawWidth = 1, mDrawHeight = 1;

private:
    void Release();

    unsigned int mTexture = 0;
    SConsoleImage mImage;
    bool mLoaded = false;
};

// Starts DevIL once per process.
void InitImageLibrary();
}
