#pragma once
#include "core/BaseObject.h"
#include "core/BehaviorList.h"
#include "core/math/Vector.h"

#include <cstddef>
#include <istream>
#include <string>


// A 2D object of the HUD: position, angle and scale in HUD coordinates,
// a graphics object cloned from a template as its first child, and a
// priority-sorted behaviour list. Its motion fields are changed by its
// behaviours, never integrated by the object itself.
class CHUDObject : public CBaseObject, public CBehaviorOwner
{
public:
    CHUDObject(const std::string& name, MATH::SVector2<float> position);
    CHUDObject(const CHUDObject& other);
    explicit CHUDObject(std::istream& in);
    ~CHUDObject() override;

    void Update() override;
    void Draw() override;
    CBaseObject* Clone() override;
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    void SetGraphicsObject(const std::string& name);

    MATH::SVector2<float> mPosition;
    MATH::SVector2<float> mVelocity;
    MATH::SVector2<float> mAcceleration;
    float mAngle = 0.0f;
    float mAngularVelocity = 0.0f;
    float mAngularAcceleration = 0.0f;
    MATH::SVector2<float> mScale{1.0f, 1.0f};
    MATH::SVector2<float> mScaleRate;
};
