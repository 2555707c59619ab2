#pragma once
// The behaviour classes whose game logic is not written yet. Each already
// exists as its own class so that the registry's prototypes, and every clone
// an object takes of them, have the class they will keep; each class moves
// to its own file when its logic is written.
#include "core/Behavior.h"

namespace BEHAVIOR
{
// A class that adds nothing to CBehavior yet but its identity.
template <class TSelf>
class TPlaceholder : public CBehavior
{
public:
    using CBehavior::CBehavior;
    CBehavior* Clone() override { return new TSelf(static_cast<const TSelf&>(*this)); }
};

// A class that carries one extra constructor argument (a team index or a
// kind), copied with every clone.
template <class TSelf>
class TIndexedPlaceholder : public CBehavior
{
public:
    TIndexedPlaceholder(const std::string& name, TBehaviorFunc stateFunc, int priority, int index)
        : CBehavior(name, stateFunc, priority), mIndex(index)
    {
    }
    CBehavior* Clone() override { return new TSelf(static_cast<const TSelf&>(*this)); }

    int mIndex;
};

#define TT_PLACEHOLDER_BEHAVIOR(Name)                                                               \
    class Name : public TPlaceholder<Name>                                                          \
    {                                                                                               \
    public:                                                                                         \
        using TPlaceholder<Name>::TPlaceholder;                                                     \
    }

#define TT_INDEXED_PLACEHOLDER_BEHAVIOR(Name)                                                       \
    class Name : public TIndexedPlaceholder<Name>                                                   \
    {                                                                                               \
    public:                                                                                         \
        using TIndexedPlaceholder<Name>::TIndexedPlaceholder;                                       \
    }


#undef TT_PLACEHOLDER_BEHAVIOR
#undef TT_INDEXED_PLACEHOLDER_BEHAVIOR
}
