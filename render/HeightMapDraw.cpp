#include "render/HeightMap.h"

#include "core/GameObject.h"
#include "core/GameTimer.h"
#include "core/ObjectLinks.h"
#include "core/WorldObject.h"
#include "platform/GLWindow.h"
#include "render/RaceLinks.h"
#include "render/RenderServices.h"
#include "render/ShaderProgram.h"
#include "render/TerrainBuffers.h"
#include "render/Texture.h"

#include <GL/glew.h>

#include <cmath>

namespace GRAPHICS
{
namespace
{
// Shadow meshes of the draw, reused from frame to frame.
COHeightMap::SShadowMesh& ShadowScratch()
{
    static COHeightMap::SShadowMesh mesh;
    return mesh;
}

// A transparent map writes only fragments whose alpha exceeds this.
constexpr float kAlphaThreshold = 0.3f;

// Display lists compiled per draw at most, while the blocks are in buffers.
constexpr int kListsPerFrame = 8;

const char* const kLayerSamplers[COHeightMap::MaxLayers] = {"tex", "tex2", "tex3", "tex4"};

MATH::SVector3<float> OwnerPosition(const CBaseObject* map)
{
    if (const auto* owner = dynamic_cast<const CGameObject*>(map->mParent))
        return owner->mPosition;
    return MATH::SVector3<float>(0, 0, 0);
}

// The whole grid values strictly between lo and hi, after lo's floor.
void GridLine(float lo, float hi, std::vector<float>& out)
{
    out.clear();
    out.push_back(lo);
    for (double s = std::floor(double(lo)) + 1.0; s < hi; s += 1.0)
        if (s > lo)
            out.push_back(static_cast<float>(s));
    out.push_back(hi);
}
} // namespace

void COHeightMap::AddShadowCaster(CWorldObject* object)
{
    DropStaleCasters();
    if (object)
        mShadowCasters.push_back(object);
}

void COHeightMap::DropStaleCasters()
{
    // Casters live for the frame they registered in: a map that was not
    // drawn in a frame must not keep pointers to objects that may die.
    const std::uint64_t frame = TIMER::CGameTimer::FrameNumber();
    if (mCasterFrame != frame)
    {
        mShadowCasters.clear();
        mCasterFrame = frame;
    }
}

bool COHeightMap::BuildShadowMesh(const MATH::SVector3<float>& d, float r, SShadowMesh& mesh) const
{
    mesh.vertices.clear();
    mesh.texCoords.clear();
    mesh.indices.clear();
    mesh.rows = mesh.columns = 0;
    if (!(r > 0.0f) || !std::isfinite(r) || !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z) ||
        mSegmentsX <= 0 || mSegmentsZ <= 0)
        return false;
    const MATH::SVector2<float> a = WorldToGrid(MATH::SVector2<float>(d.x + r, d.z - r));
    const MATH::SVector2<float> b = WorldToGrid(MATH::SVector2<float>(d.x - r, d.z + r));
    const float gxA = a.x, gzA = a.y, gxD = b.x, gzD = b.y;
    if (!(gxD > gxA) || !(gzD > gzA))
        return false;
    // A square wider than the map itself is no shadow of anything on it.
    if (gxD - gxA > mSegmentsX + 2.0f || gzD - gzA > mSegmentsZ + 2.0f)
        return false;

    GridLine(gxA, gxD, mesh.rowValues);
    GridLine(gzA, gzD, mesh.columnValues);
    const int nx = static_cast<int>(mesh.rowValues.size());
    const int nz = static_cast<int>(mesh.columnValues.size());
    mesh.rows = nx;
    mesh.columns = nz;
    for (int j = 0; j < nx; ++j)
        for (int k = 0; k < nz; ++k)
        {
            const MATH::SVector2<float> g(mesh.rowValues[static_cast<size_t>(j)],
                                          mesh.columnValues[static_cast<size_t>(k)]);
            MATH::SVector3<float> p = GridToWorld(g);
            // The corners are the square's own, exactly.
            if (j == 0 || j == nx - 1)
                p.x = j == 0 ? d.x + r : d.x - r;
            if (k == 0 || k == nz - 1)
                p.z = k == 0 ? d.z - r : d.z + r;
            p.y += 1.0f;
            mesh.vertices.push_back(p);
            mesh.texCoords.emplace_back(j == nx - 1 ? 1.0f : (g.x - gxA) / (gxD - gxA),
                                        k == nz - 1 ? 1.0f : (g.y - gzA) / (gzD - gzA));
        }
    for (int j = 0; j + 1 < nx; ++j)
        for (int k = 0; k < nz; ++k)
        {
            mesh.indices.push_back(static_cast<std::uint32_t>(j * nz + k));
            mesh.indices.push_back(static_cast<std::uint32_t>((j + 1) * nz + k));
        }
    return true;
}

float COHeightMap::ShadowRadius(const CWorldObject* caster)
{
    float radius = 0.0f;
    if (!caster || !CORE::GetBodyRadius(caster->mPhysicsObject, radius))
        return 0.0f;
    return radius;
}

void COHeightMap::DrawShadows(const MATH::SVector3<float>& origin)
{
    if (!mShadowTexture)
    {
        mShadowCasters.clear();
        return;
    }
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, mShadowTexture->mGLName);
    if (!mTransparent)
        SERVICES::BeginTransparentPass();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    SShadowMesh& mesh = ShadowScratch();
    while (!mShadowCasters.empty())
    {
        CWorldObject* caster = mShadowCasters.back();
        mShadowCasters.pop_back();
        const float r = ShadowRadius(caster);
        if (!(r > 0.0f))
            continue;
        const MATH::SVector3<float> d = caster->mPosition - origin;
        const float h = GetHeight(WorldToGrid(MATH::SVector2<float>(d.x, d.z)));
        if (h > d.y)
            continue; // below the ground
        if (!CORE::InFrustum(MATH::SVector3<float>(d.x, h + 1.0f, d.z) + origin, 2.0f * r))
            continue;
        if (!BuildShadowMesh(d, r, mesh))
            continue;
        glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords.data());
        for (int j = 0; j + 1 < mesh.rows; ++j)
            glDrawElements(GL_TRIANGLE_STRIP, 2 * mesh.columns, GL_UNSIGNED_INT,
                           mesh.indices.data() + static_cast<size_t>(j) * 2 * mesh.columns);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!mTransparent)
        SERVICES::EndTransparentPass();
}

// One visible block: replayed from its list, else drawn (and, with display
// lists, compiled when this frame has lists to spare).
void COHeightMap::DrawBlock(std::size_t b, bool buffered, int& listsCompiled)
{
    if (mUseDisplayList && mDisplayLists[b] != 0)
    {
        glCallList(mDisplayLists[b]);
        return;
    }
    // Compiling a list costs far more than drawing the block once; a frame
    // that first sees many blocks (a level's first) compiles a few and draws
    // the others straight from the buffers, the same picture, until a later
    // frame compiles them.
    bool compiling = false;
    if (mUseDisplayList && (!buffered || listsCompiled < kListsPerFrame))
    {
        ++listsCompiled;
        mDisplayLists[b] = glGenLists(1);
        compiling = mDisplayLists[b] != 0;
        if (compiling)
            glNewList(mDisplayLists[b], GL_COMPILE_AND_EXECUTE);
    }
    if (buffered)
        mBuffers->DrawBlock(*this, b);
    else
    {
        const SBlockRun& run = mBlockRuns[b];
        for (std::uint32_t s = 0; s < run.strips; ++s)
            glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(run.stripLength), GL_UNSIGNED_INT,
                           mIndices.data() + run.first + s * run.stripLength);
    }
    if (compiling)
        glEndList();
}

// The visible blocks, from the GL buffers where GL has them (each block one
// strip, only changed vertices sent again), else from the vertex arrays
// strip by strip; with display lists, each block's list is compiled within
// a few frames of its first sight and replayed afterwards.
void COHeightMap::DrawBlocks(const MATH::SVector3<float>& origin, int weightsLocation, bool shaded)
{
    if (!mBuffers && CTerrainBuffers::Available())
        mBuffers = std::make_unique<CTerrainBuffers>();
    // Compiled blocks keep what they were compiled with, so a map drawn from
    // display lists need not look for changes.
    const bool buffered = mBuffers && mBuffers->Prepare(*this, mMeshGeneration, !mUseDisplayList);
    // A transparent map drawn without a shader shows nothing where its
    // vertices' alpha is at most the alpha test's 0.3 (lit or not, the
    // fragment's alpha is the vertex alpha times the texture's): such a
    // block, a clear stretch of the paint layer, is not sent to GL at all.
    const bool skipClear = buffered && mTransparent && !mUseDisplayList && !shaded;
    if (buffered)
        mBuffers->Bind(weightsLocation);
    else
    {
        glVertexPointer(3, GL_FLOAT, 0, mVertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, mTexCoords.data());
        glColorPointer(4, GL_FLOAT, 0, mColors.data());
        glNormalPointer(GL_FLOAT, 0, mNormals.data());
        if (weightsLocation >= 0)
            glVertexAttribPointer(static_cast<GLuint>(weightsLocation), 4, GL_FLOAT, GL_TRUE, 0,
                                  mLayerWeights.data());
    }

    int compiled = 0;
    for (std::size_t b = 0; b < mBlockRuns.size(); ++b)
    {
        const MATH::SSphere& sphere = mBoundingSpheres[b];
        if (!CORE::InFrustum(sphere.centre + origin, sphere.radius))
            continue;
        ++mBlocksDrawn;
        if (skipClear && !mBuffers->AnyAlphaAbove(*this, b, kAlphaThreshold))
            continue;
        DrawBlock(b, buffered, compiled);
    }

    if (buffered)
        CTerrainBuffers::Unbind();
}

void COHeightMap::Draw()
{
    // Lists compiled for an earlier mesh are freed here, on the GL thread.
    for (unsigned int list : mStaleDisplayLists)
        glDeleteLists(list, 1);
    mStaleDisplayLists.clear();
    DropStaleCasters();

    SERVICES::Shader(mShader);
    COBase::Draw();

    const std::size_t vertexCount = static_cast<std::size_t>(VertexCount());
    const bool meshReady = mVertices.size() == vertexCount && mNormals.size() == vertexCount &&
                           mTexCoords.size() == vertexCount && mColors.size() == vertexCount &&
                           mBlockRuns.size() == mBoundingSpheres.size() &&
                           mDisplayLists.size() == mBoundingSpheres.size();
    const MATH::SVector3<float> origin = OwnerPosition(this);
    mBlocksDrawn = 0;

    const bool splat = meshReady && RACE::ShadersEnabled() && mShader && mShader->GetProgram() != 0 &&
                       !mLayers.empty() && mLayerWeights.size() == vertexCount;
    GLint weightsLocation = -1;
    if (splat)
    {
        for (std::size_t i = 0; i < MaxLayers; ++i)
        {
            const GLint location = mShader->GetUniformLocation(kLayerSamplers[i]);
            if (location >= 0)
                glUniform1i(location, static_cast<GLint>(i));
        }
        weightsLocation = mShader->GetAttribLocation("texComponents");
        if (weightsLocation >= 0)
            glEnableVertexAttribArray(static_cast<GLuint>(weightsLocation));
        for (std::size_t i = 0; i < mLayers.size() && i < MaxLayers; ++i)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            const CRTexture* texture = mLayers[i].first;
            glBindTexture(GL_TEXTURE_2D, texture ? texture->mGLName : 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    if (mTransparent)
    {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, kAlphaThreshold);
        glDepthMask(GL_TRUE);
    }

    if (meshReady)
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        GLint program = 0;
        if (PLATFORM::HasGL20())
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        DrawBlocks(origin, weightsLocation, program != 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }

    if (mTransparent)
    {
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_FALSE);
    }

    if (splat)
    {
        if (weightsLocation >= 0)
            glDisableVertexAttribArray(static_cast<GLuint>(weightsLocation));
        for (int unit = 3; unit >= 1; --unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    SERVICES::Shader(nullptr);

    if (!mShadowCasters.empty())
        DrawShadows(origin);
}
}
