#pragma once
#include "core/Behavior.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace BEHAVIOR
{
// The id no key ever gets: what an unknown key maps to.
inline constexpr std::uint16_t InvalidBehaviorID = 0xFFFF;

class CBehaviorRegistry;

// Registers every prototype of a program in its fixed order.
using TBehaviorTable = void (*)(CBehaviorRegistry& registry);

// The table every registry is filled from when it is built. The program
// installs its own at start-up, before the first use of the registry; none
// installed: registries start empty.
void SetBehaviorTable(TBehaviorTable table);

// One prototype per behaviour key, numbered with 16-bit ids in registration
// order. The ids travel in world-update messages, so the order of the table
// is fixed for good: new keys go at its end only.
class CBehaviorRegistry
{
public:
    // Registers every prototype of the installed table.
    CBehaviorRegistry();
    ~CBehaviorRegistry();
    CBehaviorRegistry(const CBehaviorRegistry&) = delete;
    CBehaviorRegistry& operator=(const CBehaviorRegistry&) = delete;

    // Takes ownership of the prototype. A key already registered, or a full
    // id range, refuses it (the prototype is destroyed) and returns false.
    bool Register(const std::string& key, CBehavior* prototype);
    // Takes ownership and puts the prototype in the place of the key's, which
    // keeps its id. A key never registered refuses it (destroyed, false).
    bool Replace(const std::string& key, CBehavior* prototype);

    CBehavior* Find(const std::string& key) const;
    // InvalidBehaviorID for a key never registered; nothing is added.
    std::uint16_t FindID(const std::string& key) const;
    // Null for an id never given out.
    CBehavior* FindByID(std::uint16_t id) const;
    // The key of an id; empty for an id never given out.
    std::string NameOfID(std::uint16_t id) const;
    std::size_t Count() const { return mPrototypes.size(); }

private:
    std::map<std::string, CBehavior*> mPrototypes;
    std::map<std::string, std::uint16_t> mIDs;
    std::map<std::uint16_t, std::string> mNames;
    std::uint16_t mNextID = 0;
};

// The registry, built on first use (never before the data root is set, so
// no prototype can read a file too early) and alive until
// ShutdownBehaviorRegistry. Safe to call from the loader thread.
CBehaviorRegistry& gBehaviorRegistry();
// Destroys the registry and its prototypes; call before the pools report
// leaks. A later use builds it afresh.
void ShutdownBehaviorRegistry();

// The prototype of a key (callers clone it), or null.
CBehavior* GetBehavior(const std::string& key);
// The key's id, or InvalidBehaviorID for a key never registered.
std::uint16_t GetBehaviorID(const std::string& key);
// The prototype of an id, or null for an id never given out.
CBehavior* GetBehaviorByID(std::uint16_t id);
}
