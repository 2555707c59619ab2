/*
 * Provides vectors of two, three and four components with componentwise arithmetic, plus lengths,
 * products, angles and projections for the smaller ones and a stream form for all three. The
 * compound operators inside the types do the arithmetic; the free binary operators take the vector
 * they change by value, update that copy and return it, so the caller's operands stay as they
 * were. Code that divides by a vector's length tests for zero first. Nothing here holds state or
 * allocates, so the order of calls is free.
 */
#pragma once
#include <cmath>
#include <istream>
#include <ostream>

// Small value vectors shared by every subsystem. Products and sums that feed
// a single result are formed in double precision and stored as T, so results
// do not depend on how the compiler orders float operations.
namespace MATH
{
// Components start at zero, so a default-made vector is the zero vector. Equality is exact,
// component by component, with no tolerance: values that differ by rounding alone compare unequal.
template <typename T> struct SVector2
{
    T x{}, y{};

    constexpr SVector2() = default;
    constexpr SVector2(T x_, T y_) : x(x_), y(y_) {}

    SVector2& operator+=(const SVector2& o) { x += o.x; y += o.y; return *this; }
    SVector2& operator-=(const SVector2& o) { x -= o.x; y -= o.y; return *this; }
    SVector2& operator*=(T s) { x *= s; y *= s; return *this; }
    bool operator==(const SVector2&) const = default;

    T Length() const { return static_cast<T>(std::sqrt(double(x) * x + double(y) * y)); }
    // Takes the length once, before either component changes, so y is not divided by a length that
    // already includes the new x. (3,4) has length 5 and becomes (0.6,0.8); the zero vector is
    // left alone.
    void Normalize()
    {
        const double len = std::sqrt(double(x) * x + double(y) * y);
        if (len > 0.0)
        {
            x = static_cast<T>(x / len);
            y = static_cast<T>(y / len);
        }
    }
};

template <typename T> struct SVector3
{
    T x{}, y{}, z{};

    constexpr SVector3() = default;
    constexpr SVector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    SVector3& operator+=(const SVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    SVector3& operator-=(const SVector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    SVector3& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
    // s must not be zero if the result is to be finite: the division is made without a test.
    SVector3& operator/=(T s) { x /= s; y /= s; z /= s; return *this; }
    bool operator==(const SVector3&) const = default;

    // The unrounded sum that Length, Normalize, Angle and Project build on. With float components
    // of 1e20 the squares are 1e40, beyond float but well within double, so Length still comes out
    // right.
    double LengthSquaredD() const { return double(x) * x + double(y) * y + double(z) * z; }
    T LengthSquared() const { return static_cast<T>(LengthSquaredD()); }
    T Length() const { return static_cast<T>(std::sqrt(LengthSquaredD())); }
    // A zero vector stays as it is.
    void Normalize()
    {
        const double len = std::sqrt(LengthSquaredD());
        if (len > 0.0)
        {
            x = static_cast<T>(x / len);
            y = static_cast<T>(y / len);
            z = static_cast<T>(z / len);
        }
    }
    SVector3 Normalized() const { SVector3 v = *this; v.Normalize(); return v; }
};

template <typename T> struct SVector4
{
    T x{}, y{}, z{}, w{};

    constexpr SVector4() = default;
    constexpr SVector4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    SVector4& operator+=(const SVector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    SVector4& operator-=(const SVector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    bool operator==(const SVector4&) const = default;
};

using SVector2f = SVector2<float>;
using SVector3f = SVector3<float>;
using SVector4f = SVector4<float>;

// --- 2-component -----------------------------------------------------------
template <typename T> SVector2<T> operator+(SVector2<T> a, const SVector2<T>& b) { return a += b; }
template <typename T> SVector2<T> operator-(SVector2<T> a, const SVector2<T>& b) { return a -= b; }
template <typename T> SVector2<T> operator*(SVector2<T> a, T s) { return a *= s; }
template <typename T> SVector2<T> operator*(T s, SVector2<T> a) { return a *= s; }
template <typename T> T Dot(const SVector2<T>& a, const SVector2<T>& b)
{
    return static_cast<T>(double(a.x) * b.x + double(a.y) * b.y);
}

// --- 3-component -----------------------------------------------------------
template <typename T> SVector3<T> operator+(SVector3<T> a, const SVector3<T>& b) { return a += b; }
template <typename T> SVector3<T> operator-(SVector3<T> a, const SVector3<T>& b) { return a -= b; }
template <typename T> SVector3<T> operator-(const SVector3<T>& a) { return SVector3<T>(-a.x, -a.y, -a.z); }
template <typename T> SVector3<T> operator*(SVector3<T> a, T s) { return a *= s; }
template <typename T> SVector3<T> operator*(T s, SVector3<T> a) { return a *= s; }
template <typename T> SVector3<T> operator/(SVector3<T> a, T s) { return a /= s; }

// Kept in double for callers that go on to divide by it, as Angle and Project do; Dot is the same
// sum rounded once at the end.
template <typename T> double DotD(const SVector3<T>& a, const SVector3<T>& b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
template <typename T> T Dot(const SVector3<T>& a, const SVector3<T>& b) { return static_cast<T>(DotD(a, b)); }

// Perpendicular to both arguments, and the zero vector when they are parallel. The order matters:
// (1,0,0) with (0,1,0) gives (0,0,1), and swapping them gives (0,0,-1). For float input each
// product is exact in double, which saves digits when two nearly equal products are subtracted.
template <typename T> SVector3<T> Cross(const SVector3<T>& a, const SVector3<T>& b)
{
    return SVector3<T>(static_cast<T>(double(a.y) * b.z - double(a.z) * b.y),
                       static_cast<T>(double(a.z) * b.x - double(a.x) * b.z),
                       static_cast<T>(double(a.x) * b.y - double(a.y) * b.x));
}

// Clamps to [-1, 1] first, so rounding just past 1 gives 0 and not NaN.
inline float SafeAcos(double x)
{
    // A NaN fails both comparisons and so still comes out as NaN.
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    return static_cast<float>(std::acos(x));
}

// Angle in radians between two vectors; 0 when either is the zero vector.
template <typename T> float Angle(const SVector3<T>& a, const SVector3<T>& b)
{
    const double la = std::sqrt(a.LengthSquaredD());
    const double lb = std::sqrt(b.LengthSquaredD());
    // Either zero length would make the divisor below zero.
    if (la == 0.0 || lb == 0.0)
        return 0.0f;
    // The result runs from 0 to pi and has no sign, so swapping a and b changes nothing. For
    // (1,0,0) and (0,2,0) the cosine is 0 / (1 * 2) = 0, which gives pi/2.
    return SafeAcos(DotD(a, b) / (la * lb));
}

// The component of v along b; the zero vector when b is zero.
template <typename T> SVector3<T> Project(const SVector3<T>& v, const SVector3<T>& b)
{
    const double bb = b.LengthSquaredD();
    if (bb == 0.0)
        return SVector3<T>();
    // Dividing by the squared length means b need not be a unit vector. With v = (3,4,0) and b =
    // (2,0,0), k is 6 / 4 = 1.5 and the result is (3,0,0).
    const double k = DotD(v, b) / bb;
    return SVector3<T>(static_cast<T>(k * b.x), static_cast<T>(k * b.y), static_cast<T>(k * b.z));
}

// --- 4-component -----------------------------------------------------------
template <typename T> SVector4<T> operator+(SVector4<T> a, const SVector4<T>& b) { return a += b; }
template <typename T> SVector4<T> operator-(SVector4<T> a, const SVector4<T>& b) { return a -= b; }

// --- text form ---------------------------------------------------------------
// Written as "(x,y,z)"; read as delimiter, number, delimiter, ..., delimiter,
// where each delimiter is any one non-blank character.
template <typename T> std::ostream& operator<<(std::ostream& os, const SVector2<T>& v)
{
    // Digits follow the stream's own precision; at the default of six, a float may not read back
    // as exactly the same value.
    return os << '(' << v.x << ',' << v.y << ')';
}
template <typename T> std::ostream& operator<<(std::ostream& os, const SVector3<T>& v)
{
    return os << '(' << v.x << ',' << v.y << ',' << v.z << ')';
}
template <typename T> std::ostream& operator<<(std::ostream& os, const SVector4<T>& v)
{
    return os << '(' << v.x << ',' << v.y << ',' << v.z << ',' << v.w << ')';
}
template <typename T> std::istream& operator>>(std::istream& is, SVector2<T>& v)
{
    // Takes each delimiter in turn and is not compared with anything. If a read fails, the
    // stream's fail state stops the later ones, but components already read stay changed, so test
    // the stream before using v.
    char c;
    return is >> c >> v.x >> c >> v.y >> c;
}
template <typename T> std::istream& operator>>(std::istream& is, SVector3<T>& v)
{
    char c;
    return is >> c >> v.x >> c >> v.y >> c >> v.z >> c;
}
template <typename T> std::istream& operator>>(std::istream& is, SVector4<T>& v)
{
    char c;
    return is >> c >> v.x >> c >> v.y >> c >> v.z >> c >> v.w >> c;
}
}
