#pragma once
#include "core/BaseObject.h"
#include "core/math/Vector.h"

#include <istream>
#include <string>

namespace GRAPHICS
{
class CRShaderProgram;
class CRTexture;

// Base of every drawable graphics object: colour, texture and shader program
// (looked up by name among the graphics engine's resources), an optional
// compiled display list, the pass it belongs to and a culling radius.
class COBase : public CBaseObject
{
public:
    COBase(const std::string& name, const float colour[4], CRTexture* texture);
    COBase(const COBase& other);
    explicit COBase(std::istream& in);
    ~COBase() override;

    void Update() override {}
    // Applies the material (colour and texture); draws no geometry.
    void Draw() override;
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;
    virtual float GetRadius() { return 0.0f; }

    void DeleteDisplayList();
    void SetColor(const float colour[4]);
    // Searches the whole "Resources" subtree; an empty name clears it.
    bool SetTexture(const std::string& name);

    unsigned int mDisplayList = 0;
    bool mUseDisplayList = false;
    bool mTransparent = false;
    CRShaderProgram* mShader = nullptr;
    CRTexture* mTexture = nullptr;
    MATH::SVector4<float> mColor;

protected:
    struct SDefer {};
    explicit COBase(SDefer) : CBaseObject("") {}
    void ReadGraphicsBlock(std::istream& in);
};

// Name lookups that accept only a node of the wanted class.
CRTexture* FindTexture(const std::string& name);       // direct child of "Resources"
CRTexture* FindTextureDeep(const std::string& name);   // anywhere under "Resources"
template <class T>
T* FindResource(const std::string& name);              // direct child of "Resources"
}

#include "render/RenderServices.h"

template <class T>
T* GRAPHICS::FindResource(const std::string& name)
{
    CBaseObject* resources = SERVICES::Resources();
    if (!resources || name.empty())
        return nullptr;
    return dynamic_cast<T*>(resources->FindChild(name));
}
