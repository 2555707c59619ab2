#pragma once
#include "core/BaseObject.h"
#include "core/math/Matrix.h"
#include "render/Frustum.h"

#include <istream>
#include <string>

namespace GRAPHICS
{
class CCamera;

// Root of a level's 3D scene: projection, the current camera, the frustum of
// the frame, the light, the opaque and transparent passes and motion blur.
class CGameWorld : public CBaseObject
{
public:
    explicit CGameWorld(std::istream& in);
    CGameWorld(const CGameWorld& other);
    ~CGameWorld() override;

    void Draw() override;
    // Null when the world has no "Cameras" node to carry over.
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    // Whether a sphere reaches inside the view volume of the last frame.
    bool InFrustum(const MATH::SVector3<float>& centre, float radius) const;
    void SendWorldUpdates();
    // False (and nothing changed) for a negative size; sizes above the GL
    // maximum texture size are capped. 0 turns the blur off.
    bool SetBlurResolution(int resolution);
    bool SetCamera(const std::string& name);
    // The blur texture's side for a viewport: the resolution (512 when 0),
    // never larger than the viewport.
    static int EffectiveBlurSize(int resolution, int viewportWidth, int viewportHeight);
    // The current camera, checked to still be a child of "Cameras".
    CCamera* Camera() const;
    // Recomputes the frustum from projection and modelview (as Draw does).
    void SetFrustumFromMatrices(const MATH::SMatrix16& projection, const MATH::SMatrix16& modelview);

    bool mCulling = true;
    float mAmbient[4] = {0, 0, 0, 0};
    float mDiffuse[4] = {0, 0, 0, 0};
    float mLightPosition[4] = {0, 0, 0, 0};
    bool mMotionBlur = false;
    bool mBlurFresh = true;
    unsigned int mBlurTexture = 0;
    int mBlurResolution = 0;
    int mBlurTextureSize = 0;
    float mBlurIntensity = 0.0f;
    CBaseObject* mCameras = nullptr;
    CCamera* mCamera = nullptr;
    MATH::SMatrix16 mModelview;
    SFrustum mFrustum;

private:
    void DrawPasses();
    void DrawBlurred();
    void DeleteBlurTexture();
};
}
