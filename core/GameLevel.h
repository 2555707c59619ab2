#pragma once
#include "core/BaseObject.h"

#include <atomic>
#include <string>
#include <thread>

class CWorldObject;

namespace BEHAVIOR
{
class CBehavior;
}

namespace MANAGER
{
class CGameLevel;

// Reads a level's three object files on its own thread. The thread only
// builds detached chains; the main thread links them into the tree once it
// sees the done flag, so the two never touch the same nodes.
class CLevelLoader
{
public:
    CLevelLoader(const std::string& templatesFile, const std::string& objectsFile, const std::string& objectsFile2);
    ~CLevelLoader();
    CLevelLoader(const CLevelLoader&) = delete;
    CLevelLoader& operator=(const CLevelLoader&) = delete;

    bool IsDone() const { return mDone.load(std::memory_order_acquire); }
    // Waits for the thread; the chains then belong to the caller.
    void Join();

    CBaseObject* mTemplates = nullptr;
    CBaseObject* mObjects = nullptr;
    CBaseObject* mObjects2 = nullptr;

private:
    void Run();

    std::string mFiles[3];
    std::atomic<bool> mDone{false};
    std::thread mThread;
};

// A level: cloned from its template by a switch, loaded on the loader
// thread, then initialised once and updated and drawn from then on.
class CGameLevel : public CBaseObject
{
public:
    explicit CGameLevel(const std::string& name);
    explicit CGameLevel(std::istream& in);
    CGameLevel(const CGameLevel& other);
    ~CGameLevel() override;

    void Update() override;
    void Draw() override;
    CBaseObject* Clone() override { return new CGameLevel(*this); }
    bool Command(const std::string& line) override;
    void ReadFile(std::istream& in) override;
    virtual void Initialize();

    // Starts the loader thread.
    void BeginLoad();
    // Main thread: when the loader has finished, links what it read into the
    // tree and makes the templates the graphics template root. True once
    // the level's objects are in place (whether or not Initialize ran).
    bool PollLoader();
    bool IsLoading() const { return mLoader != nullptr; }
    bool IsLoaded() const { return mLoaded; }

    void SetBehavior(const std::string& name);

    bool mLoaded = false;
    CLevelLoader* mLoader = nullptr;
    std::string mTemplatesFile;
    std::string mObjectsFile;
    std::string mObjectsFile2;
    bool mShowLoadingScreen = false;
    CBaseObject* mGameWorld = nullptr;
    CBaseObject* mHUD = nullptr;
    BEHAVIOR::CBehavior* mBehavior = nullptr;
    CBaseObject* mCollisionSurfaces = nullptr;

protected:
    // Reads this class's own fields after the base block.
    void ReadLevelFields(std::istream& in);

private:
    void DrawLoadingScreen();
    // A cached child that the program points at must not be deleted by hand.
    CBaseObject* CacheChild(const std::string& name);
    bool mObjectsLinked = false;
};

class CRaceLevel : public CGameLevel
{
public:
    explicit CRaceLevel(const std::string& name) : CGameLevel(name) {}
    explicit CRaceLevel(std::istream& in);
    CRaceLevel(const CRaceLevel& other);
    ~CRaceLevel() override;

    CBaseObject* Clone() override { return new CRaceLevel(*this); }
    // After the first update of the loaded level (when the cars have taken
    // their ids), a race without its ground map, or with cars none of which
    // is the local player's where this side drives one, goes back to the
    // main menu with a line rather than running empty.
    void Update() override;
    void ReadFile(std::istream& in) override;
    void Initialize() override;

    // The car whose team won (null while the race is undecided), and the
    // seconds since then; a new race level starts with neither.
    CWorldObject* mRaceDecided = nullptr;
    double mRaceEndDelay = 0.0;
    int mMaxPlayers = 0;
    int mMaxTeams = 0;
    // Cached race children; each becomes a checked pointer of its class as
    // that class joins the game.
    CBaseObject* mRacingLine = nullptr;
    CBaseObject* mGroundMap = nullptr;
    CBaseObject* mPaintMap = nullptr;
    CBaseObject* mPaintParticles = nullptr;
    CBaseObject* mMiniMap = nullptr;

protected:
    // Reads the race level's fields (after the base level's "]").
    void ReadRaceFields(std::istream& in);
    // Whether the level is a race to be driven (a menu is not).
    virtual bool IsRace() const { return true; }

private:
    // Why the loaded level cannot be raced; empty when it can.
    std::string WhyNotRaceable() const;
    bool mRaceChecked = false;
};

class CMenuLevel : public CRaceLevel
{
public:
    explicit CMenuLevel(const std::string& name) : CRaceLevel(name) {}
    explicit CMenuLevel(std::istream& in);
    CMenuLevel(const CMenuLevel& other);
    ~CMenuLevel() override = default;

    CBaseObject* Clone() override { return new CMenuLevel(*this); }
    void ReadFile(std::istream& in) override;
    void Initialize() override;

    int mMenuState = 0;

protected:
    bool IsRace() const override { return false; }
};
}
