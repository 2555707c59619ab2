#pragma once
#include "core/BaseObject.h"
#include "core/Kinematics.h"
#include "core/math/Vector.h"

#include <cstddef>
#include <istream>
#include <string>

// A tree node with simple kinematics: position, three angles and a uniform
// scale with their first and second derivatives, integrated once per frame
// with the master timer's frame time.
class CGameObject : public CBaseObject
{
public:
    CGameObject(const std::string& name, MATH::SVector3<float> position);
    CGameObject(const CGameObject& other);
    explicit CGameObject(std::istream& in);
    ~CGameObject() override;

    void Update() override;
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The semi-implicit Euler step of Update without the children.
    void Integrate(double dt);

    // Keeps an angle within [-pi, pi]; non-finite angles become 0.
    static float WrapAngle(float angle);

    MATH::SVector3<float> mPosition;
    MATH::SVector3<float> mVelocity;
    MATH::SVector3<float> mAcceleration;
    MATH::SVector3<float> mAngle;
    MATH::SVector3<float> mAngularVelocity;
    MATH::SVector3<float> mAngularAcceleration;
    float mScale = 1.0f;
    float mScaleRate = 0.0f;

protected:
    // Reads the "GAM" block; shared by the readers of derived classes.
    void ReadGameBlock(std::istream& in);
};
