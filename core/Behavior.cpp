/*
 * Runs a behaviour's current state function and makes the copies through which a registry
 * prototype becomes an object's own behaviour; a copy starts in its source's present state.
 */
#include "core/Behavior.h"

namespace BEHAVIOR
{
CBehavior::CBehavior(const std::string& name, TBehaviorFunc stateFunc, int priority)
    : mStateFunc(stateFunc), mName(name), mPriority(priority)
{
}

CBehavior::CBehavior(const CBehavior& other)
    : mStateFunc(other.mStateFunc), mName(other.mName), mPriority(other.mPriority), mRemoved(other.mRemoved)
{
}

CBehavior::~CBehavior() = default;

void CBehavior::Execute(CBaseObject* owner)
{
    if (mStateFunc)
        mStateFunc(this, owner);
}

CBehavior* CBehavior::Clone()
{
    return new CBehavior(*this);
}
}
