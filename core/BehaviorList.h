#pragma once
#include <list>
#include <string>

class CBaseObject;
namespace BEHAVIOR
{
class CBehavior;
}

// The owned, priority-sorted behaviour list of a world or HUD object.
// Behaviours added while the list is being walked wait aside and join it
// when the walk ends, so each runs from the next frame and the walk neither
// skips nor repeats one.
class CBehaviorList
{
public:
    CBehaviorList() = default;
    CBehaviorList(const CBehaviorList& other);
    CBehaviorList& operator=(const CBehaviorList&) = delete;
    ~CBehaviorList();

    // Takes ownership; null is ignored.
    void Add(BEHAVIOR::CBehavior* behavior);
    // Flags every behaviour of that name removed.
    void FlagRemoved(const std::string& name);
    // The first one of that name that is not flagged removed, or null.
    BEHAVIOR::CBehavior* Get(const std::string& name) const;
    // Takes the flagged behaviours out of the list and destroys them.
    void EraseRemoved();
    // Executes each behaviour in order; with `stopWhenDead` the walk ends as
    // soon as the owner's dead bit is set, and flagged ones are skipped.
    void Walk(CBaseObject* owner, bool stopWhenDead);

    const std::list<BEHAVIOR::CBehavior*>& Items() const { return mItems; }
    bool Empty() const { return mItems.empty() && mPending.empty(); }

    // a before b when a's priority is greater.
    static bool BehaviorPrioritySort(const BEHAVIOR::CBehavior* a, const BEHAVIOR::CBehavior* b);

private:
    void Insert(BEHAVIOR::CBehavior* behavior);

    std::list<BEHAVIOR::CBehavior*> mItems;
    std::list<BEHAVIOR::CBehavior*> mPending;
    bool mWalking = false;
};

// The behaviour interface of the world and HUD objects, forwarded to their
// one list. A second base of those classes (after their tree-node base), so
// the behaviours go before the node's children when an object is destroyed.
class CBehaviorOwner
{
public:
    // A clone of the registry's prototype, added and sorted in; null (and
    // nothing added) for a name the registry does not know.
    BEHAVIOR::CBehavior* AddBehavior(const std::string& name);
    // Takes ownership.
    void AddBehavior(BEHAVIOR::CBehavior* behavior) { mBehaviors.Add(behavior); }
    // Flags every behaviour of the name; Update takes them out.
    void RemoveBehavior(const std::string& name) { mBehaviors.FlagRemoved(name); }
    BEHAVIOR::CBehavior* GetBehavior(const std::string& name) const { return mBehaviors.Get(name); }

    const std::list<BEHAVIOR::CBehavior*>& Behaviors() const { return mBehaviors.Items(); }

protected:
    CBehaviorList mBehaviors;
};
