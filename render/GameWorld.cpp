/*
 * Renders a level's scene and keeps its camera, light, frustum and motion blur state. A frame
 * applies the camera, takes the frustum from the resulting GL matrices, sets the light and then
 * draws the child tree twice, opaque then transparent, either straight to the window or by way of
 * a blur texture. The same state is filled from a level file, changed by text commands and carried
 * over when the world is cloned. Drawing and the blur texture need a current GL context.
 */
#include "render/GameWorld.h"

#include "core/ObjectFile.h"
#include "render/Camera.h"
#include "render/RenderServices.h"

#include <GL/glew.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace GRAPHICS
{
namespace
{
// Skips to the next '(' and reads four numbers, each followed by one separator character, so
// "(0.2,0.4,0.6,1)" ends with the ')' consumed.
void ReadColour(std::istream& in, float out[4])
{
    while (in && in.peek() != '(' && in.peek() != EOF)
        in.get();
    char separator = 0;
    in >> separator;
    for (int i = 0; i < 4; ++i)
    {
        // Read into a local because a failed extraction can write 0 to its target; this way out
        // keeps its old component.
        float v = 0.0f;
        if (!(in >> v >> separator))
        {
            // Clearing the failure lets the caller go on reading the rest of the block.
            in.clear();
            return;
        }
        out[i] = v;
    }
}

// Missing trailing values keep what they had: "0.5 0.5" changes the first two components and
// leaves the other two.
void ReadFour(const std::string& text, float out[4])
{
    std::istringstream in(text);
    for (int i = 0; i < 4; ++i)
    {
        float v = 0.0f;
        if (!(in >> v))
            return;
        out[i] = v;
    }
}

int IndexOf(const CBaseObject* parent, const CBaseObject* child)
{
    int i = 0;
    for (const CBaseObject* c = parent ? parent->mChild : nullptr; c; c = c->mNext, ++i)
        if (c == child)
            return i;
    return -1;
}

CBaseObject* ChildAt(const CBaseObject* parent, int index)
{
    CBaseObject* c = parent ? parent->mChild : nullptr;
    for (int i = 0; c && i < index; ++i)
        c = c->mNext;
    // A negative index gives null, so the -1 from IndexOf can be passed straight in. An index past
    // the end also gives null, because the walk stops there.
    return index >= 0 ? c : nullptr;
}
} // namespace

CGameWorld::CGameWorld(std::istream& in) : CBaseObject("")
{
    CGameWorld::ReadFile(in);
}

CGameWorld::CGameWorld(const CGameWorld& other) : CBaseObject(other)
{
    std::copy(other.mAmbient, other.mAmbient + 4, mAmbient);
    std::copy(other.mDiffuse, other.mDiffuse + 4, mDiffuse);
    std::copy(other.mLightPosition, other.mLightPosition + 4, mLightPosition);
    mMotionBlur = other.mMotionBlur;
    mBlurResolution = other.mBlurResolution;
    mBlurIntensity = other.mBlurIntensity;
    mCulling = true;
    mBlurFresh = true;
    // The GL texture is not shared: each world deletes its own in the destructor, so a copied name
    // would be deleted twice. The copy makes a texture when it first draws blurred.
    mBlurTexture = 0;
    // The copy's "Cameras" stands where the source's does; a child whose
    // clone was skipped would shift the positions, so the name confirms it.
    CBaseObject* cameras = ChildAt(this, IndexOf(&other, other.mCameras));
    if (!cameras || !other.mCameras || cameras->mName != other.mCameras->mName)
        cameras = other.mCameras ? FindChild(other.mCameras->mName) : nullptr;
    mCameras = cameras;
    if (mCameras)
        mCameras->SetDeletable(false);
    if (mCameras && other.mCamera)
    {
        // The current camera is found in the copied "Cameras" in the same way, by position and
        // then by name, so the copy never points at a camera of the source.
        CBaseObject* camera = ChildAt(mCameras, IndexOf(other.mCameras, other.mCamera));
        if (!camera || camera->mName != other.mCamera->mName)
            camera = mCameras->FindChild(other.mCamera->mName);
        mCamera = dynamic_cast<CCamera*>(camera);
    }
}

CGameWorld::~CGameWorld()
{
    DeleteBlurTexture();
}

void CGameWorld::DeleteBlurTexture()
{
    if (mBlurTexture != 0)
        glDeleteTextures(1, &mBlurTexture);
    mBlurTexture = 0;
    mBlurTextureSize = 0;
}

CBaseObject* CGameWorld::Clone()
{
    if (!mCameras)
        return nullptr;
    return new CGameWorld(*this);
}

// Compares addresses only and never looks inside mCamera, so a camera that has been deleted or
// moved out of "Cameras" yields null instead of a dangling pointer. Use this rather than the
// field.
CCamera* CGameWorld::Camera() const
{
    if (!mCamera || !mCameras)
        return nullptr;
    for (CBaseObject* c = mCameras->mChild; c; c = c->mNext)
        if (c == mCamera)
            return mCamera;
    return nullptr;
}

bool CGameWorld::SetCamera(const std::string& name)
{
    if (!mCameras)
        return false;
    // A node of that name that is not a camera counts as not found, and the current camera stays.
    auto* camera = dynamic_cast<CCamera*>(mCameras->FindChild(name));
    if (!camera)
        return false;
    mCamera = camera;
    return true;
}

// The scene is first drawn into a corner of the window, so the square must fit the viewport. For
// 800x600, resolution 0 gives 512 and 1024 gives 600. An empty viewport still gives 1, a valid
// texture size.
int CGameWorld::EffectiveBlurSize(int resolution, int viewportWidth, int viewportHeight)
{
    int size = resolution > 0 ? resolution : 512;
    size = std::min(size, std::max(1, viewportWidth));
    size = std::min(size, std::max(1, viewportHeight));
    return size;
}

bool CGameWorld::SetBlurResolution(int resolution)
{
    if (resolution < 0)
        return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // maxSize stays 0 when the query writes nothing; then no cap is applied.
    if (maxSize > 0 && resolution > maxSize)
        resolution = maxSize;
    // Dropping the texture makes the next blurred frame create one of the new size. It holds no
    // earlier picture, so mBlurFresh is set to skip the first blend.
    DeleteBlurTexture();
    mBlurResolution = resolution;
    mMotionBlur = resolution != 0;
    mBlurFresh = true;
    return true;
}

bool CGameWorld::InFrustum(const MATH::SVector3<float>& centre, float radius) const
{
    return SphereInFrustum(mFrustum, centre, radius);
}

void CGameWorld::SetFrustumFromMatrices(const MATH::SMatrix16& projection, const MATH::SMatrix16& modelview)
{
    mModelview = modelview;
    // The modelview is on the right, so it acts on a point first: world to eye, then eye to clip.
    mFrustum = FrustumFromClip(projection * modelview);
}

void CGameWorld::SendWorldUpdates()
{
    for (CBaseObject* c = mChild; c; c = c->mNext)
        if (!c->IsDead())
            SERVICES::SendWorldUpdate(c);
}

void CGameWorld::DrawPasses()
{
    // The qualified call draws the children through the base class; a plain Draw() would come back
    // into this class and recurse. Transparent surfaces go second so that they blend over the
    // finished opaque picture.
    CBaseObject::Draw();
    SERVICES::BeginTransparentPass();
    CBaseObject::Draw();
    SERVICES::EndTransparentPass();
}

void CGameWorld::Draw()
{
    if (mCulling)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    SERVICES::SetPerspectiveView();
    // Without a camera the view stays the identity.
    if (CCamera* camera = Camera())
        camera->Apply();

    // Read back after the camera is applied and before any child draws, so InFrustum answers for
    // this frame while the tree is being drawn.
    MATH::SMatrix16 projection, modelview;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    SetFrustumFromMatrices(projection, modelview);

    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, mAmbient);
    // GL transforms a light position by the modelview matrix in force at this call. Set after the
    // camera, the light stays fixed in the world; set earlier, it would move with the viewer.
    glLightfv(GL_LIGHT0, GL_POSITION, mLightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, mDiffuse);

    if (mMotionBlur)
    {
        DrawBlurred();
    }
    else
    {
        // Frames drawn without blur leave the texture out of date, so the next blurred frame must
        // not blend it in.
        mBlurFresh = true;
        DrawPasses();
    }

    // Unbinds whatever program the last node left, so later drawing starts on the fixed-function
    // pipeline.
    SERVICES::Shader(nullptr);
    if (mCulling)
        glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
}

namespace
{
// Meant for a projection with y running down from the top. Texture row 0 is the bottom of a copied
// framebuffer image, so the top edge takes t = 1 to keep the picture upright.
void Quad(float width, float height)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(0, 0);
    glVertex2f(0, height);
    glTexCoord2f(1, 0);
    glVertex2f(width, height);
    glTexCoord2f(1, 1);
    glVertex2f(width, 0);
    glEnd();
}
} // namespace

// Draws the scene small, blends the previous result over it, copies that into the texture and
// stretches the texture over the whole viewport. As the copy already contains the blend, older
// frames fade step by step: at intensity 0.6 a picture is 60% the previous result and 40% the new
// scene.
void CGameWorld::DrawBlurred()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int size = EffectiveBlurSize(mBlurResolution, viewport[2], viewport[3]);
    // Also catches a change of viewport: with resolution 512, going from 800x600 to 640x480 lowers
    // the size from 512 to 480 and rebuilds the texture.
    if (mBlurTexture == 0 || mBlurTextureSize != size)
    {
        DeleteBlurTexture();
        glGenTextures(1, &mBlurTexture);
        glBindTexture(GL_TEXTURE_2D, mBlurTexture);
        std::vector<unsigned char> zeros(static_cast<size_t>(size) * size * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        mBlurTextureSize = size;
        mMotionBlur = true;
        mBlurFresh = true;
    }
    glViewport(0, 0, size, size);
    DrawPasses();

    // The quads must show the texture as it is, so lighting and fog go off, and come back at the
    // end only if they were on.
    const bool lighting = glIsEnabled(GL_LIGHTING);
    const bool fog = glIsEnabled(GL_FOG);
    if (lighting)
        glDisable(GL_LIGHTING);
    if (fog)
        glDisable(GL_FOG);

    if (!mBlurFresh)
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // The quad covers the scene just drawn, whose depth values could otherwise reject it.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, mBlurIntensity);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glBindTexture(GL_TEXTURE_2D, mBlurTexture);
        glLoadIdentity();
        glOrtho(0, size, size, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Quad(static_cast<float>(size), static_cast<float>(size));
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glPopMatrix();
    }
    else
    {
        // A new texture holds no earlier frame. The copy below fills it, so blending starts with
        // the next frame.
        mBlurFresh = false;
    }

    glBindTexture(GL_TEXTURE_2D, mBlurTexture);
    // Copied as GL_RGB, the texture has no alpha of its own, which leaves the blend weight to the
    // alpha in glColor4f.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, size, size, 0);
    glClearColor(0, 0, 0, 0);
    // Wipes the small picture and its depth values, so that only the stretched quad remains in the
    // window.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    glMatrixMode(GL_MODELVIEW);
    // Without depth writes the full-screen quad cannot hide anything drawn after it.
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], viewport[3], 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    Quad(static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthMask(GL_TRUE);

    if (lighting)
        glEnable(GL_LIGHTING);
    if (fog)
        glEnable(GL_FOG);
}

// True means the word was recognised, not that its argument was good: "camera" with an unknown
// name prints a message and still returns true.
bool CGameWorld::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    const std::string rest = CommandRest(line);
    if (word == "camera")
    {
        std::string name;
        if (!QuotedArgument(line, name))
            DebugLine("No new camera specified.");
        else
            DebugLine(SetCamera(name) ? "New camera set." : "Camera not found.");
        return true;
    }
    if (word == "ambience" || word == "diffuse" || word == "lightpos")
    {
        float* target = word == "ambience" ? mAmbient : word == "diffuse" ? mDiffuse : mLightPosition;
        ReadFour(rest, target);
        DebugLine(word == "ambience" ? "Ambience set." : word == "diffuse" ? "Diffuse set." : "Light position set.");
        return true;
    }
    if (word == "cullon" || word == "culloff")
    {
        mCulling = word == "cullon";
        DebugLine(mCulling ? "Backface culling enabled." : "Backface culling disabled.");
        return true;
    }
    if (word == "bluron" || word == "bluroff")
    {
        mMotionBlur = word == "bluron";
        mBlurFresh = true;
        DebugLine(mMotionBlur ? "Motion blur on." : "Motion blur off.");
        return true;
    }
    if (word == "blurresolution")
    {
        std::istringstream in(rest);
        int resolution = 0;
        // 0 is accepted and turns the blur off; "-1" or a word that is no number gets the message
        // and changes nothing.
        if (!(in >> resolution) || !SetBlurResolution(resolution))
            DebugLine("Motion blur resolution must be a number of 0 or more.");
        else
            DebugLine("Motion blur resolution changed.");
        return true;
    }
    if (word == "blurintensity")
    {
        std::istringstream in(rest);
        float intensity = 0.0f;
        // An unreadable number keeps the old intensity.
        if (in >> intensity)
            mBlurIntensity = intensity;
        DebugLine("Motion blur intensity changed.");
        return true;
    }
    if (word == "debug")
        return CBaseObject::Command(line);
    return false;
}

void CGameWorld::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    const std::string pad = DebugIndent(indent);
    sDebugOut << pad << "Ambient light: " << mAmbient[0] << ',' << mAmbient[1] << ',' << mAmbient[2] << ','
              << mAmbient[3] << std::endl;
    sDebugOut << pad << "Light position: " << mLightPosition[0] << ',' << mLightPosition[1] << ','
              << mLightPosition[2] << ',' << mLightPosition[3] << std::endl;
    CCamera* camera = Camera();
    sDebugOut << pad << "Camera: " << (camera ? camera->mName : std::string("NONE")) << std::endl;
}

// The order is fixed by the file: base block, ambient, diffuse, light position, camera file,
// camera name. The "Cameras" node is made even when no file is named, so SetCamera and Clone have
// something to work with.
void CGameWorld::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    ReadColour(in, mAmbient);
    ReadColour(in, mDiffuse);
    ReadColour(in, mLightPosition);

    std::string cameraFile;
    ReadQuoted(in, cameraFile);
    auto* cameras = new CBaseObject("Cameras");
    cameras->mState &= static_cast<std::uint8_t>(~OBJECT_STATE_VISIBLE);
    // The world keeps pointing at it: "delete" must not remove it.
    cameras->SetDeletable(false);
    LinkNewChildren(cameras);
    mCameras = cameras;
    if (!cameraFile.empty())
    {
        if (CBaseObject* loaded = MANAGER::LoadObjectFile(cameraFile))
            cameras->LinkNewChildren(loaded);
        else
            sDebugOut << "Game world: no cameras in \"" << cameraFile << "\"" << std::endl;
    }

    std::string cameraName;
    ReadQuoted(in, cameraName);
    // Looked up only after the camera file is linked in. An empty name leaves the world without a
    // camera and prints nothing; an unknown one is reported.
    mCamera = dynamic_cast<CCamera*>(cameras->FindChild(cameraName));
    if (!mCamera && !cameraName.empty())
        sDebugOut << "Game world: camera \"" << cameraName << "\" not found" << std::endl;
    SkipToBlockEnd(in);
}
}
