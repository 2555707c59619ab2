#pragma once
#include "core/BaseObject.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_set>

namespace MEMORY
{
// The first pool; the others follow it as siblings. The object manager
// attaches the chain under its "Memory Managers" node.
extern CBaseObject* gManagerList;

// Appends a pool to gManagerList (in construction order).
void RegisterPool(CBaseObject* pool);
// Writes the leak lines of one pool into "MEMORYLEAKS.txt": the file is
// replaced at the first report of the process and appended to afterwards.
void WriteLeakReport();
// For tests: the next report starts the file afresh.
void ResetLeakReportFile();

// Slots every pool has handed out and not taken back: tests compare it before
// and after work that must give back what it took (pooled objects stay
// reachable, so a leak checker never reports them).
std::int64_t PooledObjectsInUse();
void CountPooledObjects(int change);

// A pool of fixed-size slots for one class, handed out from pages of N
// slots. Only allocations of exactly sizeof(T) are served from the pool;
// derived classes that are larger fall back to the heap.
template <class T, int N>
class CMemoryManager : public CBaseObject
{
public:
    explicit CMemoryManager(const std::string& name, const char* slotName = nullptr)
        : CBaseObject(name, OBJECT_TYPE_NONE), mSlotName(slotName ? slotName : "")
    {
        SetDeletable(false);
        RegisterPool(this);
        AddNewPage();
    }

    ~CMemoryManager() override
    {
        ReportLeaks();
        while (mPages)
        {
            SPage* prev = mPages->prev;
            ::operator delete(static_cast<void*>(mPages));
            mPages = prev;
        }
        // Leave the chain of pools without touching a parent that may be gone.
        mParent = nullptr;
        if (gManagerList == this)
            gManagerList = mNext;
    }

    void* Allocate()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mFree || !mFree->next)
            AddNewPage();
        SFree* slot = mFree;
        mFree = slot->next;
        if (mDebugFill)
            std::memset(static_cast<void*>(slot), 0xBB, sizeof(SSlot));
        ++mAllocations;
        CountPooledObjects(1);
        return slot;
    }

    void Release(void* p)
    {
        if (!p)
            return;
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDebugFill)
            std::memset(p, 0xCC, sizeof(SSlot));
        SFree* slot = static_cast<SFree*>(p);
        slot->next = mFree;
        mFree = slot;
        ++mDeallocations;
        CountPooledObjects(-1);
    }

    // operator new / delete of a pooled class.
    void* AllocateSized(std::size_t size) { return size == sizeof(T) ? Allocate() : ::operator new(size); }
    void ReleaseSized(void* p, std::size_t size)
    {
        if (size == sizeof(T))
            Release(p);
        else
            ::operator delete(p);
    }

    void PrintDebug(int indent) override
    {
        CBaseObject::PrintDebug(indent);
        const std::string pad = DebugIndent(indent + 1);
        sDebugOut << pad << "Pages: " << mPageCount << std::endl;
        sDebugOut << pad << "Objects: " << mSlotCount << std::endl;
        sDebugOut << pad << "Allocations: " << mAllocations << std::endl;
        sDebugOut << pad << "Deallocations: " << mDeallocations << std::endl;
    }

    void ReadFile(std::istream&) override {}

    std::int64_t PageCount() const { return mPageCount; }
    std::int64_t SlotCount() const { return mSlotCount; }
    std::int64_t Allocations() const { return mAllocations; }
    std::int64_t Deallocations() const { return mDeallocations; }
    void SetDebugFill(bool on) { mDebugFill = on; }

private:
    union SSlot
    {
        alignas(T) unsigned char bytes[sizeof(T)];
        void* link;
    };
    struct SFree
    {
        SFree* next;
    };
    struct SPage
    {
        SPage* prev;
        SSlot slots[N];
    };

    void AddNewPage()
    {
        void* raw = ::operator new(sizeof(SPage));
        SPage* page = static_cast<SPage*>(raw);
        if (mDebugFill)
            std::memset(static_cast<void*>(page->slots), 0xAA, sizeof(page->slots));
        page->prev = mPages;
        mPages = page;
        ++mPageCount;
        for (int i = 0; i < N; ++i)
        {
            SFree* slot = reinterpret_cast<SFree*>(&page->slots[i]);
            slot->next = mFree;
            mFree = slot;
            ++mSlotCount;
        }
    }

    std::string SlotObjectName(void* slot) const
    {
        if constexpr (std::is_base_of_v<CBaseObject, T>)
            return static_cast<CBaseObject*>(static_cast<T*>(slot))->mName;
        else
            return mSlotName;
    }

    void ReportLeaks()
    {
        if (mAllocations == mDeallocations)
            return;
        std::unordered_set<const void*> freeSlots;
        for (SFree* f = mFree; f; f = f->next)
            freeSlots.insert(f);
        for (SPage* page = mPages; page; page = page->prev)
            for (int i = 0; i < N; ++i)
                if (!freeSlots.count(&page->slots[i]))
                    sDebugOut << "UNFREED OBJECT LOCATED: " << SlotObjectName(&page->slots[i]) << std::endl;
        WriteLeakReport();
    }

    std::mutex mMutex;
    SFree* mFree = nullptr;
    SPage* mPages = nullptr;
    std::int64_t mPageCount = 0;
    std::int64_t mSlotCount = 0;
    std::int64_t mAllocations = 0;
    std::int64_t mDeallocations = 0;
    bool mDebugFill = false;
    std::string mSlotName;
};
}
