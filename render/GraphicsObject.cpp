/*
 * Base for drawable nodes: holds a colour, a texture, a shader and a display list name, read from
 * an object file or changed by commands. Textures and shaders are looked up by name and only
 * pointed at, while the display list belongs to the object. Changing the colour or texture through
 * the setters drops the list, since it may have the old look compiled in.
 */
#include "render/GraphicsObject.h"

#include "render/RenderServices.h"
#include "render/Texture.h"

#include <GL/glew.h>

#include <sstream>

namespace GRAPHICS
{
namespace
{
} // namespace

CRTexture* FindTexture(const std::string& name)
{
    return FindResource<CRTexture>(name);
}

CRTexture* FindTextureDeep(const std::string& name)
{
    CBaseObject* resources = SERVICES::Resources();
    if (!resources || !resources->mChild || name.empty())
        return nullptr;
    // A depth-first search over the subtree; the first node of the name
    // decides, and it must be a texture.
    CBaseObject* found = resources->mChild->FindObject(name);
    return dynamic_cast<CRTexture*>(found);
}

COBase::COBase(const std::string& name, const float colour[4], CRTexture* texture) : CBaseObject(name)
{
    mTexture = texture;
    if (colour)
        mColor = MATH::SVector4<float>(colour[0], colour[1], colour[2], colour[3]);
}

// The copy shares the texture and shader but starts without a display list: both destructors would
// otherwise delete the same one.
COBase::COBase(const COBase& other)
    : CBaseObject(other), mDisplayList(0), mUseDisplayList(other.mUseDisplayList),
      mTransparent(other.mTransparent), mShader(other.mShader), mTexture(other.mTexture), mColor(other.mColor)
{
}

COBase::COBase(std::istream& in) : CBaseObject("")
{
    COBase::ReadFile(in);
}

COBase::~COBase()
{
    DeleteDisplayList();
}

void COBase::Draw()
{
    glColor4f(mColor.x, mColor.y, mColor.z, mColor.w);
    // With no texture, name 0 is bound, so the texture of the node drawn before does not carry
    // over.
    glBindTexture(GL_TEXTURE_2D, mTexture ? mTexture->mGLName : 0);
}

CBaseObject* COBase::Clone()
{
    return new COBase(*this);
}

void COBase::DeleteDisplayList()
{
    if (mDisplayList != 0)
    {
        glDeleteLists(mDisplayList, 1);
        mDisplayList = 0;
    }
}

void COBase::SetColor(const float colour[4])
{
    mColor = MATH::SVector4<float>(colour[0], colour[1], colour[2], colour[3]);
    // Assigning mColor directly would skip this and could leave a list with the old colour in use.
    DeleteDisplayList();
}

// False covers two outcomes: an empty name removes the texture, while an unknown name keeps the
// present one. The display list is dropped in both.
bool COBase::SetTexture(const std::string& name)
{
    DeleteDisplayList();
    if (name.empty())
    {
        mTexture = nullptr;
        return false;
    }
    CRTexture* texture = FindTextureDeep(name);
    if (!texture)
        return false;
    mTexture = texture;
    return true;
}

bool COBase::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    const std::string rest = CommandRest(line);
    if (word == "color")
    {
        std::istringstream in(rest);
        // Starts from the present colour, so values left off the end stay: "color 1 0" replaces
        // the first two components only.
        float c[4] = {mColor.x, mColor.y, mColor.z, mColor.w};
        for (float& v : c)
            if (!(in >> v))
                break;
        SetColor(c);
        DebugLine("Color set.");
        return true;
    }
    if (word == "texture")
    {
        std::string name;
        if (!QuotedArgument(line, name))
        {
            // "texture" without a quoted name is the way to remove the texture.
            SetTexture("");
            DebugLine("Texture removed.");
            return true;
        }
        DebugLine(SetTexture(name) ? "New texture successfully set." : "Texture not found.");
        return true;
    }
    return CBaseObject::Command(line);
}

void COBase::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    sDebugOut << DebugIndent(indent + 1) << "Color: " << mColor << std::endl;
    if (mTexture)
    {
        sDebugOut << DebugIndent(indent + 1) << "Texture:" << std::endl;
        mTexture->Debug(indent + 2);
    }
    if (mShader)
    {
        sDebugOut << DebugIndent(indent + 1) << "Shader:" << std::endl;
        SERVICES::DebugShader(mShader, indent + 2);
    }
}

// Reads in file order: base block, shader name, colour in brackets, texture name, then the display
// list and transparency flags. An empty shader or texture name leaves the member as it was.
void COBase::ReadGraphicsBlock(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    std::string shader;
    ReadQuoted(in, shader);
    if (!shader.empty())
        mShader = SERVICES::FindShaderProgram(shader);
    while (in && in.peek() != '(' && in.peek() != EOF)
        in.get();
    char separator = 0;
    float c[4] = {mColor.x, mColor.y, mColor.z, mColor.w};
    in >> separator;
    for (float& v : c)
    {
        if (!(in >> v >> separator))
            break;
    }
    // A broken colour must not stop the fields after it from being read, so the stream is made
    // usable again.
    if (!in)
        in.clear();
    mColor = MATH::SVector4<float>(c[0], c[1], c[2], c[3]);
    std::string texture;
    ReadQuoted(in, texture);
    if (!texture.empty())
        mTexture = FindTexture(texture);
    int useList = 0, transparent = 0;
    // A flag that cannot be read keeps its value, and the failure is cleared so that
    // SkipToBlockEnd still works.
    if (in >> useList)
        mUseDisplayList = useList != 0;
    else
        in.clear();
    if (in >> transparent)
        mTransparent = transparent != 0;
    else
        in.clear();
    SkipToBlockEnd(in);
}

void COBase::ReadFile(std::istream& in)
{
    ReadGraphicsBlock(in);
}
}
