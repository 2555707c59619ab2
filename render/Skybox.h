#pragma once
#include "core/BaseObject.h"
#include "render/GraphicsObject.h"

#include <istream>
#include <string>

typedef struct GLUquadric GLUquadric;

namespace GRAPHICS
{
class CRTexture;
class CRBillboard;

// Six textured faces of a cube around the scene, drawn with the sky
// projection and without depth writes so it never hides anything.
class CSkybox : public CBaseObject
{
public:
    CSkybox(const std::string& name, float size, const std::string faceNames[6]);
    explicit CSkybox(std::istream& in);
    CSkybox(const CSkybox& other) = default;

    void Update() override {}
    // Opaque pass only; a face without a texture is skipped.
    void Draw() override;
    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;

    float mSize = 0.0f;
    CRTexture* mFaces[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// GLU shapes compiled into three display lists: disk, cylinder, sphere.
class CRQuadric : public CBaseObject
{
public:
    CRQuadric(const std::string& name, int slices, int stacks, double radius1, double radius2, double height);
    explicit CRQuadric(std::istream& in);
    ~CRQuadric() override;

    void ReadFile(std::istream& in) override;
    unsigned int SphereList() const { return mLists ? mLists + 2 : 0; }

    int mSlices = 0;
    int mStacks = 0;
    double mRadius1 = 0.0;
    double mRadius2 = 0.0;
    double mHeight = 0.0;
    GLUquadric* mQuadric = nullptr;
    unsigned int mLists = 0;
    bool mTextured = false;

private:
    void BuildLists();
};

// A sphere with three levels of detail by distance from the camera: fine
// quadric, coarse quadric, then a camera-facing billboard. A missing piece
// is skipped.
class COSphere : public COBase
{
public:
    COSphere(const std::string& name, const std::string& quadricName);
    explicit COSphere(std::istream& in);
    COSphere(const COSphere& other) = default;

    void Update() override {}
    void Draw() override;
    CBaseObject* Clone() override;
    void ReadFile(std::istream& in) override;
    float GetRadius() override;

    enum class ELevel { Fine, Coarse, Billboard };
    // The level of detail for a squared distance from the camera.
    static ELevel LevelFor(float distanceSquared);

    CRQuadric* mFine = nullptr;
    CRQuadric* mCoarse = nullptr;
    CRBillboard* mBillboard = nullptr;
};
}
