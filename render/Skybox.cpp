/*
 * Draws the sky as a textured cube, and spheres at a level of detail chosen by distance. CRQuadric
 * compiles its shapes into display lists once, and COSphere objects share them through plain
 * pointers found by name. Textures, quadrics and billboards must therefore exist before the sky
 * box or sphere that names them is read. The owner's position and scale are fetched again at each
 * draw.
 */
#include "render/Skybox.h"

#include "render/Billboard.h"
#include "render/Camera.h"
#include "render/GameWorld.h"
#include "render/RenderServices.h"
#include "render/Texture.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace GRAPHICS
{
// ---------------------------------------------------------------- CSkybox

CSkybox::CSkybox(const std::string& name, float size, const std::string faceNames[6]) : CBaseObject(name)
{
    mSize = size;
    for (int i = 0; i < 6; ++i)
        mFaces[i] = FindTexture(faceNames[i]);
}

CSkybox::CSkybox(std::istream& in) : CBaseObject("")
{
    CSkybox::ReadFile(in);
}

CBaseObject* CSkybox::Clone()
{
    return new CSkybox(*this);
}

void CSkybox::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    float size = 0.0f;
    // When no number can be read the size stays as it was, and the stream is cleared so the face
    // names can still be read.
    if (in >> size)
        mSize = size;
    else
        in.clear();
    // The file lists the faces in the order of the table in Draw: -z, +z, -y, +y, -x, +x.
    for (CRTexture*& face : mFaces)
    {
        std::string name;
        ReadQuoted(in, name);
        face = FindTexture(name);
        if (!face)
            sDebugOut << "Sky box \"" << mName << "\": face texture \"" << name << "\" not found" << std::endl;
    }
    SkipToBlockEnd(in);
}

void CSkybox::Draw()
{
    if (SERVICES::TransparentPass())
        return;
    SERVICES::BeginSkyProjection();
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    // The sky shows its texture colours as they are, without shading. Lighting is switched on
    // again after the faces for whatever draws next.
    glDisable(GL_LIGHTING);

    // The coordinates stop just short of 0 and 1, so filtering does not blend in the opposite edge
    // and show a seam. On a texture 256 texels wide, 0.002 is about half a texel.
    const float s = mSize, lo = 0.002f, hi = 0.998f;
    struct SCorner
    {
        float u, v, x, y, z;
    };
    // Corners of a cube around the origin with edges of 2 * mSize, four for each face.
    const SCorner faces[6][4] = {
        {{lo, hi, -s, -s, -s}, {hi, hi, s, -s, -s}, {hi, lo, s, s, -s}, {lo, lo, -s, s, -s}},
        {{lo, hi, s, -s, s}, {hi, hi, -s, -s, s}, {hi, lo, -s, s, s}, {lo, lo, s, s, s}},
        {{hi, lo, s, -s, -s}, {lo, lo, -s, -s, -s}, {lo, hi, -s, -s, s}, {hi, hi, s, -s, s}},
        {{lo, hi, -s, s, -s}, {hi, hi, s, s, -s}, {hi, lo, s, s, s}, {lo, lo, -s, s, s}},
        {{lo, hi, -s, -s, s}, {hi, hi, -s, -s, -s}, {hi, lo, -s, s, -s}, {lo, lo, -s, s, s}},
        {{lo, hi, s, -s, -s}, {hi, hi, s, -s, s}, {hi, lo, s, s, s}, {lo, lo, s, s, -s}},
    };
    for (int f = 0; f < 6; ++f)
    {
        // A face whose texture was not found is left out and the others are still drawn.
        if (!mFaces[f])
            continue;
        glBindTexture(GL_TEXTURE_2D, mFaces[f]->mGLName);
        glBegin(GL_QUADS);
        for (const SCorner& c : faces[f])
        {
            glTexCoord2f(c.u, c.v);
            glVertex3f(c.x, c.y, c.z);
        }
        glEnd();
    }

    glEnable(GL_LIGHTING);
    SERVICES::EndSkyProjection();
}

// -------------------------------------------------------------- CRQuadric

CRQuadric::CRQuadric(const std::string& name, int slices, int stacks, double radius1, double radius2,
                     double height)
    : CBaseObject(name), mSlices(slices), mStacks(stacks), mRadius1(radius1), mRadius2(radius2), mHeight(height)
{
    // Spheres keep pointers to their quadrics: a quadric refuses "delete".
    SetDeletable(false);
    mQuadric = gluNewQuadric();
    BuildLists();
}

CRQuadric::CRQuadric(std::istream& in) : CBaseObject("")
{
    SetDeletable(false);
    mQuadric = gluNewQuadric();
    // Must be set before BuildLists, because a display list records the texture coordinates as
    // they are generated.
    if (mQuadric)
        gluQuadricTexture(mQuadric, GL_TRUE);
    mTextured = true;
    CRQuadric::ReadFile(in);
    BuildLists();
}

CRQuadric::~CRQuadric()
{
    if (mQuadric)
        gluDeleteQuadric(mQuadric);
    // The three lists were reserved as one run, so a single call frees them all.
    if (mLists != 0)
        glDeleteLists(mLists, 3);
}

void CRQuadric::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    // Values read before a failure are kept. Clearing the stream lets the rest of the block be
    // skipped.
    if (!(in >> mSlices >> mStacks >> mRadius1 >> mRadius2 >> mHeight))
        in.clear();
    SkipToBlockEnd(in);
}

void CRQuadric::BuildLists()
{
    if (!mQuadric)
        return;
    // Three ids in a row: the disk at mLists, the cylinder at mLists + 1 and the sphere at mLists
    // + 2. 0 means GL could not reserve them, and the destructor tests for that.
    mLists = glGenLists(3);
    if (mLists == 0)
        return;
    glNewList(mLists, GL_COMPILE);
    // mRadius1 is the hole and mRadius2 the rim of the disk. For the cylinder they are the radii
    // at its two ends, and the sphere uses mRadius1 alone.
    gluDisk(mQuadric, mRadius1, mRadius2, mSlices, mStacks);
    glEndList();
    glNewList(mLists + 1, GL_COMPILE);
    gluCylinder(mQuadric, mRadius1, mRadius2, mHeight, mSlices, mStacks);
    glEndList();
    glNewList(mLists + 2, GL_COMPILE);
    gluSphere(mQuadric, mRadius1, mSlices, mStacks);
    glEndList();
}

// --------------------------------------------------------------- COSphere

namespace
{
const float kWhite[4] = {1, 1, 1, 1};
}

COSphere::COSphere(const std::string& name, const std::string& quadricName) : COBase(name, kWhite, nullptr)
{
    mFine = FindResource<CRQuadric>(quadricName);
}

COSphere::COSphere(std::istream& in) : COBase(SDefer{})
{
    COSphere::ReadFile(in);
}

CBaseObject* COSphere::Clone()
{
    return new COSphere(*this);
}

void COSphere::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    ReadGraphicsBlock(in);
    std::string fine, coarse, billboard;
    ReadQuoted(in, fine);
    ReadQuoted(in, coarse);
    ReadQuoted(in, billboard);
    // An empty name leaves the pointer as it is, so a sphere may go without a coarse quadric or a
    // billboard.
    if (!fine.empty())
        mFine = FindResource<CRQuadric>(fine);
    if (!coarse.empty())
        mCoarse = FindResource<CRQuadric>(coarse);
    if (!billboard.empty())
        mBillboard = FindResource<CRBillboard>(billboard);
    SkipToBlockEnd(in);
}

float COSphere::GetRadius()
{
    MATH::SVector3<float> position;
    float scale = 1.0f;
    // The result is ignored on purpose: without a suitable owner the scale stays 1. A quadric
    // radius of 5 under an owner scale of 2 gives 10.
    SERVICES::OwnerPose(this, &position, &scale);
    return mFine ? static_cast<float>(mFine->mRadius1) * scale : 0.0f;
}

COSphere::ELevel COSphere::LevelFor(float distanceSquared)
{
    // Compares squares to avoid a root: the limits are distances of 300 and 400. At 350 the square
    // is 122500, which gives Coarse, and exactly 400 already gives Billboard.
    if (distanceSquared < 90000.0f)
        return ELevel::Fine;
    if (distanceSquared >= 160000.0f)
        return ELevel::Billboard;
    return ELevel::Coarse;
}

void COSphere::Draw()
{
    SERVICES::Shader(mShader);
    COBase::Draw();
    MATH::SVector3<float> position;
    float scale = 1.0f;
    SERVICES::OwnerPose(this, &position, &scale);
    MATH::SVector3<float> eye;
    CGameWorld* world = SERVICES::CurrentGameWorld();
    if (CCamera* camera = world ? world->Camera() : nullptr)
        eye = camera->mPosition;
    const float d2 = (position - eye).LengthSquared();
    const ELevel level = LevelFor(d2);
    // Stays null for the billboard level. A level without its quadric draws nothing, as no other
    // level takes its place.
    CRQuadric* quadric = level == ELevel::Fine ? mFine : level == ELevel::Coarse ? mCoarse : nullptr;
    if (quadric && quadric->SphereList())
    {
        // The owner's scale shrinks the quadric's normals; without this a
        // scaled sphere is lit by its ambient light only.
        const bool normalize = glIsEnabled(GL_NORMALIZE);
        glEnable(GL_NORMALIZE);
        glCallList(quadric->SphereList());
        // Switched off again only if it was off before, so the caller's GL state is kept.
        if (!normalize)
            glDisable(GL_NORMALIZE);
    }
    switch (level)
    {
    case ELevel::Fine:
    case ELevel::Coarse:
        break;
    case ELevel::Billboard:
        // The size follows the owner's scale alone, not the radius of the quadric.
        if (mBillboard)
            mBillboard->DrawAt(position, 2.0f * scale);
        break;
    }
}
}
