#pragma once
#include "core/BaseObject.h"
#include "render/ImageFile.h"

#include <istream>
#include <string>

namespace GRAPHICS
{
// Uploads an image as a mipmapped 2D texture (left bound). 4 bytes per pixel
// upload as RGBA, 3 as RGB, 2 as luminance-alpha, 1 as luminance; an image
// without pixels gives a zero-filled texture of its size. Rows are taken as
// tightly packed.
void CreateGLTexture(const IMAGEFILE::SImageFile& image, unsigned int* name, int minFilter, int magFilter,
                     int wrapS, int wrapT);

// An image file uploaded to OpenGL, found by name under the graphics
// engine's "Resources" node.
class CRTexture : public CBaseObject
{
public:
    CRTexture(const std::string& name, const std::string& file);
    explicit CRTexture(std::istream& in);
    CRTexture(const CRTexture& other);
    ~CRTexture() override;

    void Update() override {}
    void Draw() override {}
    CBaseObject* Clone() override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;
    virtual bool Load(const std::string& file);

    // Reads the file named by its extension ("png"/"PNG", "bmp"/"BMP");
    // other names give an empty image. Failures are reported on the debug
    // stream.
    static IMAGEFILE::SImageFile ReadImage(const std::string& file);

    std::string mFile;
    unsigned int mGLName = 0;
    int mWidth = 0;
    int mHeight = 0;
    // A clone shares the GL texture but must not delete it.
    bool mOwnsGLName = true;

protected:
    struct SDefer {};
    explicit CRTexture(SDefer) : CBaseObject("") { SetDeletable(false); }
    // Uploads the image (consumed) and takes its size.
    void Upload(IMAGEFILE::SImageFile& image, const std::string& file);
    void ReadTextureBlock(std::istream& in);
};

// A texture whose transparent parts are painted in a team colour.
class CRColoredSkin : public CRTexture
{
public:
    explicit CRColoredSkin(std::istream& in);
    CRColoredSkin(const CRColoredSkin& other) = default;

    CBaseObject* Clone() override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;
    bool Load(const std::string& file) override;

    float mColor[3] = {0.0f, 0.0f, 0.0f};
};
}
