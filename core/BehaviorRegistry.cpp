/*
 * Owns one prototype per key and numbers the keys with 16-bit ids counting up from 0. The first
 * use builds the registry under a lock, and its constructor runs the installed table to fill the
 * maps. Lookups by id go through the key, so a replaced prototype is found under the old id.
 * Callers receive the prototype itself, which stays the registry's property until it is replaced
 * or the registry is destroyed.
 */
#include "core/BehaviorRegistry.h"

#include "core/BaseObject.h"

#include <atomic>
#include <mutex>

namespace BEHAVIOR
{
namespace
{
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

// Never destroyed by an exit handler: ShutdownBehaviorRegistry frees it at a
// moment the program chooses, before the pools report their leaks.
std::atomic<CBehaviorRegistry*> sRegistry{nullptr};

// Installed at start-up; read by whichever thread builds the registry.
std::atomic<TBehaviorTable> sTable{nullptr};
}

void SetBehaviorTable(TBehaviorTable table)
{
    sTable.store(table);
}

CBehaviorRegistry::CBehaviorRegistry()
{
    // The table must work through the reference it is given: sRegistry is still null while
    // gBehaviorRegistry builds the object, so calling that function from the table would lock the
    // same mutex twice.
    if (TBehaviorTable table = sTable.load())
        table(*this);
}

CBehaviorRegistry::~CBehaviorRegistry()
{
    for (auto& [key, prototype] : mPrototypes)
        delete prototype;
    mPrototypes.clear();
    mIDs.clear();
    mNames.clear();
}

bool CBehaviorRegistry::Register(const std::string& key, CBehavior* prototype)
{
    if (!prototype)
        return false;
    // Ids 0 to 65534 can be given out; at 65535 the counter equals InvalidBehaviorID and stays
    // there instead of wrapping to 0.
    if (mPrototypes.count(key) || mNextID == InvalidBehaviorID)
    {
        DebugLine("Behavior \"" + key + "\" was not registered: " +
                  (mPrototypes.count(key) ? "the key is taken." : "no id is left."));
        delete prototype;
        return false;
    }
    mPrototypes[key] = prototype;
    mIDs[key] = mNextID;
    mNames[mNextID] = key;
    ++mNextID;
    return true;
}

bool CBehaviorRegistry::Replace(const std::string& key, CBehavior* prototype)
{
    if (!prototype)
        return false;
    auto it = mPrototypes.find(key);
    if (it == mPrototypes.end())
    {
        DebugLine("Behavior \"" + key + "\" was not replaced: the key is not registered.");
        delete prototype;
        return false;
    }
    delete it->second;
    it->second = prototype;
    return true;
}

CBehavior* CBehaviorRegistry::Find(const std::string& key) const
{
    auto it = mPrototypes.find(key);
    return it == mPrototypes.end() ? nullptr : it->second;
}

std::uint16_t CBehaviorRegistry::FindID(const std::string& key) const
{
    auto it = mIDs.find(key);
    return it == mIDs.end() ? InvalidBehaviorID : it->second;
}

CBehavior* CBehaviorRegistry::FindByID(std::uint16_t id) const
{
    auto it = mNames.find(id);
    return it == mNames.end() ? nullptr : Find(it->second);
}

std::string CBehaviorRegistry::NameOfID(std::uint16_t id) const
{
    auto it = mNames.find(id);
    return it == mNames.end() ? std::string() : it->second;
}

CBehaviorRegistry& gBehaviorRegistry()
{
    // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
    // filled maps without taking the lock.
    CBehaviorRegistry* r = sRegistry.load(std::memory_order_acquire);
    if (r)
        return *r;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // Checked again, because another thread may have built the registry while this one waited for
    // the lock.
    r = sRegistry.load(std::memory_order_relaxed);
    if (!r)
    {
        r = new CBehaviorRegistry();
        sRegistry.store(r, std::memory_order_release);
    }
    return *r;
}

void ShutdownBehaviorRegistry()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    delete sRegistry.exchange(nullptr);
}

CBehavior* GetBehavior(const std::string& key)
{
    return gBehaviorRegistry().Find(key);
}

std::uint16_t GetBehaviorID(const std::string& key)
{
    return gBehaviorRegistry().FindID(key);
}

CBehavior* GetBehaviorByID(std::uint16_t id)
{
    return gBehaviorRegistry().FindByID(id);
}
}
