#pragma once
#include "core/BaseObject.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GRAPHICS
{
// A triangle mesh read from a file in the MD3 layout (first surface only):
// texture coordinates, the vertices of every frame, smoothed normals of the
// first frame and triangle indices in counter-clockwise order.
class CRModel : public CBaseObject
{
public:
    CRModel(const std::string& name, const std::string& file);
    explicit CRModel(std::istream& in);
    CRModel(const CRModel& other) = default;

    void Update() override {}
    void Draw() override;
    CBaseObject* Clone() override { return new CRModel(*this); }
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    // Reads a file; on any inconsistency the mesh is left empty (false).
    bool Load(const std::string& file);
    // The same over bytes already in memory.
    bool LoadBytes(const std::vector<std::uint8_t>& bytes);

    const std::vector<MATH::SVector2<float>>& TexCoords() const { return mTexCoords; }
    const std::vector<MATH::SVector3<float>>& Vertices() const { return mVertices; }
    const std::vector<MATH::SVector3<float>>& Normals() const { return mNormals; }
    const std::vector<std::uint32_t>& Indices() const { return mIndices; }
    float GetRadius() const { return mRadius; }

private:
    void Clear();

    std::string mSourceFile;
    std::vector<MATH::SVector2<float>> mTexCoords;
    std::vector<MATH::SVector3<float>> mVertices;
    std::vector<MATH::SVector3<float>> mNormals;
    std::vector<std::uint32_t> mIndices;
    float mRadius = 0.0f;
};
}
