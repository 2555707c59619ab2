/*
 * Draws a shared mesh with its own material and a fading layer of paint colours. SetModel sizes
 * the colour array to the mesh, Update lowers the alphas frame by frame, and Draw passes the array
 * and the level's paint texture to the shader program around the mesh's own draw call. The mesh is
 * only pointed to, so several instances can show one model with different paint.
 */
#include "render/ModelObject.h"

#include "core/CurrentLevel.h"
#include "render/Model.h"
#include "render/RaceLinks.h"
#include "render/RenderServices.h"
#include "render/ShaderProgram.h"
#include "render/Texture.h"

#include <GL/glew.h>

namespace GRAPHICS
{
namespace
{
const float kWhite[4] = {1, 1, 1, 1};
}

COModel::COModel(const std::string& name, CRModel* model) : COBase(name, kWhite, nullptr)
{
    SetModel(model);
}

COModel::COModel(std::istream& in) : COBase("", kWhite, nullptr)
{
    COModel::ReadFile(in);
}

void COModel::SetModel(CRModel* model)
{
    mModel = model;
    // One clear colour for each stored vertex; a null model empties the array, which also turns
    // the painted path of Draw off.
    mVertexColors.assign(model ? model->Vertices().size() : 0, MATH::SVector4<float>(0, 0, 0, 0));
}

void COModel::Update()
{
    // Only alpha fades, the red, green and blue stay. A frame of 0.02 s takes 0.01, so a full
    // splash lasts two seconds.
    const float fade = static_cast<float>(SERVICES::FrameTime()) * FadeRate;
    for (MATH::SVector4<float>& c : mVertexColors)
    {
        if (c.w > 0.0f)
        {
            c.w -= fade;
            if (c.w < 0.0f)
                c.w = 0.0f;
        }
    }
}

void COModel::Draw()
{
    SERVICES::Shader(mShader);
    // The colour array must cover every index the mesh draws; a model
    // swapped under the instance without SetModel would read past it.
    const bool painted = RACE::ShadersEnabled() && mShader && mShader->GetProgram() != 0 && mModel &&
                         mVertexColors.size() >= mModel->Vertices().size() && !mVertexColors.empty();
    if (painted)
    {
        glUniform1i(mShader->GetUniformLocation("tex"), 0);
        COBase* paint = MANAGER::PaintMap<COBase>();
        glActiveTexture(GL_TEXTURE1);
        // Without a paint map or its texture, unit 1 gets texture 0 rather than one left bound by
        // an earlier draw. Unit 0 is made active again before COBase::Draw.
        glBindTexture(GL_TEXTURE_2D, paint && paint->mTexture ? paint->mTexture->mGLName : 0);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(mShader->GetUniformLocation("tex2"), 1);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, mVertexColors.data());
    }
    COBase::Draw();
    if (mModel)
        mModel->Draw();
    if (painted)
    {
        // Left enabled, the colour array would also be read by later array draws, with a pointer
        // into this object's memory.
        glDisableClientState(GL_COLOR_ARRAY);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
}

float COModel::GetRadius()
{
    return mModel ? mModel->GetRadius() : 0.0f;
}

void COModel::PrintDebug(int indent)
{
    COBase::PrintDebug(indent);
    sDebugOut << DebugIndent(indent + 1) << "Source Model: " << std::endl;
    if (mModel)
        mModel->Debug(indent + 2);
}

void COModel::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    ReadGraphicsBlock(in);
    std::string name;
    ReadQuoted(in, name);
    CRModel* model = name.empty() ? nullptr : FindResource<CRModel>(name);
    // An unknown name is reported, an empty one is accepted silently; both end in
    // SetModel(nullptr).
    if (!name.empty() && !model)
        DebugLine("Model \"" + name + "\" not found; \"" + mName + "\" draws its material only.");
    SkipToBlockEnd(in);
    SetModel(model);
}
}
