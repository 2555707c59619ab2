#pragma once
#include <cstdint>
#include <string>

class CBaseObject;

namespace BEHAVIOR
{
class CBehavior;
class CDriverBehavior;

// A behaviour's current state. The owner is the object that runs the
// behaviour: a world object, a HUD object or a level, so state functions
// check its class before they use it as one of those.
using TBehaviorFunc = void (*)(CBehavior* self, CBaseObject* owner);

// A named, prioritised piece of per-frame logic. Objects hold clones of the
// registry's prototypes; a state function moves the behaviour on by storing
// the next function (or null) in mStateFunc.
class CBehavior
{
public:
    CBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority);
    CBehavior(const CBehavior& other);
    CBehavior& operator=(const CBehavior&) = delete;
    virtual ~CBehavior();

    // Runs the current state function, when there is one.
    virtual void Execute(CBaseObject* owner);
    // A copy of the same most-derived class.
    virtual CBehavior* Clone();
    // The driver behaviour this one is, or holds for its car (an AI driver
    // holds one); null for every other behaviour.
    virtual CDriverBehavior* HeldDriver() { return nullptr; }
    // Hands a driving behaviour the input source (an input engine's node)
    // it reads its car's controls from; the others ignore it.
    virtual void SetInputSource(CBaseObject*) {}

    TBehaviorFunc mStateFunc;
    std::string mName;
    std::int32_t mPriority;
    bool mRemoved = false;
};
}
