#pragma once
#include "core/math/Vector.h"

namespace MATH
{
// 4x4 matrix in OpenGL order: the element in row r, column c is m[4c + r],
// so the array can be handed to OpenGL as it stands.
struct SMatrix16
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[4 * col + row]; }
    float At(int row, int col) const { return m[4 * col + row]; }

    // Each argument is one row.
    void Set(const SVector4<float>& row0, const SVector4<float>& row1, const SVector4<float>& row2,
             const SVector4<float>& row3);
    void Init();
    // this = this x o
    SMatrix16& operator*=(const SMatrix16& o);
    bool operator==(const SMatrix16&) const = default;
};

SMatrix16 operator*(const SMatrix16& a, const SMatrix16& b);
// Upper-left 3x3 part times v: turns directions, ignores the translation.
SVector3<float> operator*(const SMatrix16& m, const SVector3<float>& v);
SVector4<float> operator*(const SMatrix16& m, const SVector4<float>& v);

double Determinant3x3(const SMatrix16& m);
// Inverse of the 3x3 part completed with (0,0,0,1); false, with out left as
// it was, when that part is singular.
bool Invert(const SMatrix16& m, SMatrix16& out);
SMatrix16 Transpose(const SMatrix16& m);

// Translate, then scale, then rotate about x, y and z (radians), the order
// in which a model is placed in the world.
SMatrix16 ModelMatrix(const SVector3<float>& position, const SVector3<float>& scale,
                      const SVector3<float>& angles);
}
