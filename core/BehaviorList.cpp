/*
 * Keeps an object's behaviours sorted by priority and runs them in that order on each walk.
 * Additions made during a walk gather in a second list and are sorted in when it ends, while
 * removal only sets a flag until EraseRemoved deletes the flagged ones. The walking flag ties
 * these together: it diverts Add, holds back EraseRemoved and turns a nested Walk into a no-op.
 */
#include "core/BehaviorList.h"

#include "core/BaseObject.h"
#include "core/Behavior.h"
#include "core/BehaviorRegistry.h"

CBehaviorList::CBehaviorList(const CBehaviorList& other)
{
    // Pending entries are copied too and go straight into the sorted list, since the new list is
    // not being walked.
    for (const std::list<BEHAVIOR::CBehavior*>* from : {&other.mItems, &other.mPending})
        for (BEHAVIOR::CBehavior* b : *from)
            if (BEHAVIOR::CBehavior* copy = b->Clone())
                Insert(copy);
}

CBehaviorList::~CBehaviorList()
{
    for (BEHAVIOR::CBehavior* b : mItems)
        delete b;
    for (BEHAVIOR::CBehavior* b : mPending)
        delete b;
}

bool CBehaviorList::BehaviorPrioritySort(const BEHAVIOR::CBehavior* a, const BEHAVIOR::CBehavior* b)
{
    // Strictly greater, because std::list::sort needs a strict ordering; priorities 5, 9, 5 become
    // 9, 5, 5.
    return a->mPriority > b->mPriority;
}

void CBehaviorList::Insert(BEHAVIOR::CBehavior* behavior)
{
    mItems.push_back(behavior);
    // std::list::sort is a stable merge sort: equal priorities keep the
    // order in which they were added.
    mItems.sort(BehaviorPrioritySort);
}

void CBehaviorList::Add(BEHAVIOR::CBehavior* behavior)
{
    if (!behavior)
        return;
    if (mWalking)
        mPending.push_back(behavior);
    else
        Insert(behavior);
}

void CBehaviorList::FlagRemoved(const std::string& name)
{
    for (const std::list<BEHAVIOR::CBehavior*>* list : {&mItems, &mPending})
        for (BEHAVIOR::CBehavior* b : *list)
            if (b->mName == name)
                b->mRemoved = true;
}

BEHAVIOR::CBehavior* CBehaviorList::Get(const std::string& name) const
{
    for (const std::list<BEHAVIOR::CBehavior*>* list : {&mItems, &mPending})
        for (BEHAVIOR::CBehavior* b : *list)
            if (!b->mRemoved && b->mName == name)
                return b;
    return nullptr;
}

void CBehaviorList::EraseRemoved()
{
    // Deleting during a walk could destroy the behaviour that is executing and invalidate the
    // walk's iterator.
    if (mWalking)
        return;
    for (auto it = mItems.begin(); it != mItems.end();)
    {
        if ((*it)->mRemoved)
        {
            delete *it;
            it = mItems.erase(it);
        }
        else
            ++it;
    }
}

void CBehaviorList::Walk(CBaseObject* owner, bool stopWhenDead)
{
    if (mWalking)
        return;
    mWalking = true;
    for (BEHAVIOR::CBehavior* b : mItems)
    {
        if (stopWhenDead)
        {
            if (b->mRemoved)
                continue;
            b->Execute(owner);
            // Tested after Execute, so an owner that is already dead still gets its first
            // unflagged behaviour run. The break still reaches the merge of pending behaviours
            // below.
            if (owner && owner->IsDead())
                break;
        }
        else
            b->Execute(owner);
    }
    mWalking = false;
    while (!mPending.empty())
    {
        Insert(mPending.front());
        mPending.pop_front();
    }
}

BEHAVIOR::CBehavior* CBehaviorOwner::AddBehavior(const std::string& name)
{
    BEHAVIOR::CBehavior* prototype = BEHAVIOR::GetBehavior(name);
    if (!prototype)
        return nullptr;
    BEHAVIOR::CBehavior* behavior = prototype->Clone();
    mBehaviors.Add(behavior);
    return behavior;
}
