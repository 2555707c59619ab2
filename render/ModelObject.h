#pragma once
#include "core/math/Vector.h"
#include "render/GraphicsObject.h"

#include <istream>
#include <string>
#include <vector>

namespace GRAPHICS
{
class CRModel;

// A drawable instance of a model resource: its own material, and one RGBA
// colour per vertex that paint splashes write and that fades by itself. With
// a shader program the colours and the level's paint texture go to the
// program; the fixed-function path ignores them.
class COModel : public COBase
{
public:
    COModel(const std::string& name, CRModel* model);
    explicit COModel(std::istream& in);
    COModel(const COModel& other) = default;

    // Fades every splash by half its strength per second.
    void Update() override;
    void Draw() override;
    CBaseObject* Clone() override { return new COModel(*this); }
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;
    // The mesh's radius (the owner's scale is not applied); 0 without one.
    float GetRadius() override;

    // Points the instance at a mesh; the colours start clear, one per
    // stored vertex (all frames).
    void SetModel(CRModel* model);
    CRModel* GetModel() const { return mModel; }

    // Alpha lost per second by a splash colour.
    static constexpr float FadeRate = 0.5f;

    std::vector<MATH::SVector4<float>> mVertexColors;

private:
    CRModel* mModel = nullptr;
};
}
