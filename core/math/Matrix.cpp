/*
 * Implements the 4x4 matrix arithmetic used to place and orient objects. Elements are addressed by
 * row and column, vectors are columns on the right, and translation sits in the last column. In a
 * product the right-hand matrix therefore acts first, and ModelMatrix builds its chain on that.
 * Sums are formed in double and rounded to float once per element.
 */
#include "core/math/Matrix.h"

#include <cmath>

namespace MATH
{
void SMatrix16::Set(const SVector4<float>& row0, const SVector4<float>& row1, const SVector4<float>& row2,
                    const SVector4<float>& row3)
{
    const SVector4<float>* rows[4] = {&row0, &row1, &row2, &row3};
    for (int r = 0; r < 4; ++r)
    {
        At(r, 0) = rows[r]->x;
        At(r, 1) = rows[r]->y;
        At(r, 2) = rows[r]->z;
        At(r, 3) = rows[r]->w;
    }
}

void SMatrix16::Init()
{
    *this = SMatrix16();
}

SMatrix16 operator*(const SMatrix16& a, const SMatrix16& b)
{
    SMatrix16 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += double(a.At(r, k)) * b.At(k, c);
            out.At(r, c) = static_cast<float>(s);
        }
    return out;
}

// The product is built in a separate matrix before it is assigned, so multiplying a matrix by
// itself works.
SMatrix16& SMatrix16::operator*=(const SMatrix16& o)
{
    *this = *this * o;
    return *this;
}

// The last column is ignored, so this suits directions. With a translation of 5 along x, (1, 0, 0)
// stays unchanged here, while the four-component version turns (1, 0, 0, 1) into (6, 0, 0, 1).
SVector3<float> operator*(const SMatrix16& m, const SVector3<float>& v)
{
    float out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = static_cast<float>(double(m.At(r, 0)) * v.x + double(m.At(r, 1)) * v.y + double(m.At(r, 2)) * v.z);
    return SVector3<float>(out[0], out[1], out[2]);
}

SVector4<float> operator*(const SMatrix16& m, const SVector4<float>& v)
{
    float out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = static_cast<float>(double(m.At(r, 0)) * v.x + double(m.At(r, 1)) * v.y + double(m.At(r, 2)) * v.z +
                                    double(m.At(r, 3)) * v.w);
    return SVector4<float>(out[0], out[1], out[2], out[3]);
}

double Determinant3x3(const SMatrix16& m)
{
    const double a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    const double d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    const double g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Divides the transposed cofactors by the determinant: diagonal 2, 4, 5 has determinant 40 and
// first cofactor 20, giving 0.5. Any translation in m is dropped. On failure out is untouched, and
// because the result is built in r, out may be the same matrix as m.
bool Invert(const SMatrix16& m, SMatrix16& out)
{
    const double det = Determinant3x3(m);
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    const double d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    const double g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    const double adj[3][3] = {
        {e * i - f * h, c * h - b * i, b * f - c * e},
        {f * g - d * i, a * i - c * g, c * d - a * f},
        {d * h - e * g, b * g - a * h, a * e - b * d},
    };
    SMatrix16 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.At(row, col) = static_cast<float>(adj[row][col] / det);
    // The completed corner stays 1: the result is a 3x3 inverse, not the
    // adjugate scaled as a whole.
    r.At(0, 3) = r.At(1, 3) = r.At(2, 3) = 0.0f;
    r.At(3, 0) = r.At(3, 1) = r.At(3, 2) = 0.0f;
    r.At(3, 3) = 1.0f;
    out = r;
    return true;
}

SMatrix16 Transpose(const SMatrix16& m)
{
    SMatrix16 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.At(r, c) = m.At(c, r);
    return out;
}

namespace
{
// The angle is in radians. The cyclic indices give every axis the same handedness: axis 2 uses
// rows 0 and 1, axis 1 uses rows 2 and 0. The remaining elements rely on a default matrix being
// the identity.
SMatrix16 Rotation(int axis, double angle)
{
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    SMatrix16 r;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r.At(i, i) = c;
    r.At(i, j) = -s;
    r.At(j, i) = s;
    r.At(j, j) = c;
    return r;
}
}

// Builds translation * scale * X * Y * Z, so a vertex is turned about z first, then y and x, then
// scaled and moved last. With no angles, scale 2 and position x = 5 take a vertex at x = 1 to 7.
// Scaling after the turns stretches along the outer axes, so changing the order changes the shape
// for uneven scales.
SMatrix16 ModelMatrix(const SVector3<float>& position, const SVector3<float>& scale,
                      const SVector3<float>& angles)
{
    SMatrix16 out;
    out.At(0, 3) = position.x;
    out.At(1, 3) = position.y;
    out.At(2, 3) = position.z;
    if (!(scale == SVector3<float>(1.0f, 1.0f, 1.0f)))
    {
        SMatrix16 s;
        s.At(0, 0) = scale.x;
        s.At(1, 1) = scale.y;
        s.At(2, 2) = scale.z;
        out *= s;
    }
    const float a[3] = {angles.x, angles.y, angles.z};
    for (int axis = 0; axis < 3; ++axis)
        if (a[axis] != 0.0f)
            out *= Rotation(axis, a[axis]);
    return out;
}
}
