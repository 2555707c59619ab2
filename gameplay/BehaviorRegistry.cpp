#include "gameplay/BehaviorRegistry.h"

#include "core/BaseObject.h"
#include "gameplay/PlaceholderBehaviors.h"
#include "gameplay/SupportBehaviors.h"
#include "gameplay/Teams.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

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

std::vector<TRegistryInstaller>& Installers()
{
    static std::vector<TRegistryInstaller> installers;
    return installers;
}

template <class T>
void Add(CBehaviorRegistry& r, const std::string& key, TBehaviorFunc func, int priority)
{
    r.Register(key, new T(key, func, priority));
}

template <class T>
void AddIndexed(CBehaviorRegistry& r, const std::string& key, TBehaviorFunc func, int priority, int index)
{
    r.Register(key, new T(key, func, priority, index));
}
}

CBehaviorRegistry::CBehaviorRegistry()
{
    // The state functions of these keys are written with their game logic;
    // a prototype without one runs without effect. The menu, splash and HUD
    // keys get their classes from the installers (ui/).
    Add<CBehavior>(*this, "LocalPlayerGetID", nullptr, 0);
    Add<CBehavior>(*this, "AIPlayerGetID", nullptr, 0);
    Add<CBehavior>(*this, "TurretAcquireID", nullptr, 0);
    Add<CBehavior>(*this, "GetID", nullptr, 0);
    Add<CBehavior>(*this, "PlayerFlagsInit", nullptr, 0);
    Add<CDriverBehavior>(*this, "PlayerBehavior", nullptr, 0);
    Add<CRoundTimerBehavior>(*this, "RoundTimer", nullptr, 0);
    for (int i = 0; i < MaxTeams; ++i)
    {
        const std::string n = std::to_string(i + 1);
        AddIndexed<CTeamBehavior>(*this, "PlayerAssignTeam" + n, nullptr, 167, i);
        AddIndexed<CTeamBehavior>(*this, "TurretAssignTeam" + n, nullptr, 167, i);
        Add<CBehavior>(*this, "PercentTeam" + n, nullptr, 0);
    }
    AddIndexed<CTeamBehavior>(*this, "TurretAssignTeamNeutral", nullptr, 167, MaxTeams);
    Add<CPaintBehavior>(*this, "PaintBehavior", nullptr, 10);
    Add<CPaintBehavior>(*this, "PaintSplatBehavior", nullptr, 10);
    Add<CBehavior>(*this, "SplashModel", nullptr, 0);
    Add<CPaintBehavior>(*this, "FlareBehavior", nullptr, 10);
    Add<CTurretShotBehavior>(*this, "TurretShotBehavior", nullptr, 10);
    Add<CMainTurretBehavior>(*this, "MainTurret", nullptr, -1);
    AddIndexed<CBonusTurretBehavior>(*this, "FireRateBonusTurret", nullptr, -1, 0);
    AddIndexed<CBonusTurretBehavior>(*this, "NumShotsBonusTurret", nullptr, -1, 1);
    AddIndexed<CPowerupBehavior>(*this, "RefillTankPowerup", nullptr, 0, 0);
    AddIndexed<CPowerupBehavior>(*this, "SpeedBoostPowerup", nullptr, 0, 2);
    AddIndexed<CPowerupBehavior>(*this, "ShotgunPowerup", nullptr, 0, 3);
    AddIndexed<CPowerupBehavior>(*this, "RainPowerup", nullptr, 0, 4);
    AddIndexed<CPowerupBehavior>(*this, "FlarePowerup", nullptr, 0, 5);
    AddIndexed<CPowerupBehavior>(*this, "InfinitePaintPowerup", nullptr, 0, 7);
    Add<CBehavior>(*this, "LevelInit", nullptr, 0);
    Add<CAIBehavior>(*this, "EasyAI", nullptr, 0);
    Add<CBehavior>(*this, "MagneticGround", nullptr, 0);
    Add<CBehavior>(*this, "AutoRight", nullptr, 0);
    Add<CBehavior>(*this, "Shadowing", &Shadowing, 0);
    Add<CBehavior>(*this, "MaintainEdgeBufferLapCounter", nullptr, 0);
    Add<CBehavior>(*this, "MaintainLapCountBuffer", nullptr, 0);
    Add<CBehavior>(*this, "MaintainRelativePosition", nullptr, 0);
    Add<CBehavior>(*this, "AttachPlayerToLapCounter", nullptr, 0);
    Add<CBehavior>(*this, "AttachPlayerToHudTimer", nullptr, 0);
    Add<CBehavior>(*this, "AttachPlayerToCurrentNozzle", nullptr, 0);
    Add<CBehavior>(*this, "AttachPlayerToRoundTimer", nullptr, 0);
    Add<CBehavior>(*this, "AttachLapTimerToLapCounter", nullptr, 0);
    Add<CBehavior>(*this, "MaintainLapTimerBuffer", nullptr, 0);
    Add<CBehavior>(*this, "MaintainPaintMeterBuffer", nullptr, 0);
    Add<CBehavior>(*this, "PaintMeter", nullptr, 0);
    Add<CBehavior>(*this, "HUDScaleImage", nullptr, 0);
    Add<CBehavior>(*this, "MainMenuInput", nullptr, 0);
    Add<CBehavior>(*this, "MainMenuInit", nullptr, 2);
    Add<CBehavior>(*this, "ZembraSplashFade", nullptr, 0);
    Add<CBehavior>(*this, "ZembraSplashFade2", nullptr, 0);
    Add<CBehavior>(*this, "ZembraSplashFade3", nullptr, 0);
    Add<CBehavior>(*this, "StartTextFlash", nullptr, 0);
    Add<CBehavior>(*this, "MainMenuButton", nullptr, 0);
    Add<CBehavior>(*this, "MenuItem", nullptr, 1);
    Add<CBehavior>(*this, "TextMenuItem", nullptr, 1);
    Add<CBehavior>(*this, "MenuSelector", nullptr, 0);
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
    CBehaviorRegistry* r = sRegistry.load(std::memory_order_acquire);
    if (r)
        return *r;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    r = sRegistry.load(std::memory_order_relaxed);
    if (!r)
    {
        r = new CBehaviorRegistry();
        for (TRegistryInstaller install : Installers())
            install(*r);
        sRegistry.store(r, std::memory_order_release);
    }
    return *r;
}

void AddRegistryInstaller(TRegistryInstaller installer)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& list = Installers();
    if (installer && std::find(list.begin(), list.end(), installer) == list.end())
        list.push_back(installer);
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
