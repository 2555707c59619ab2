#pragma once
#include "core/BaseObject.h"
#include "core/math/Vector.h"
#include "platform/WindowMessages.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace MANAGER
{
class CGameLevel;
}

// The root of the object tree ("System"): reads the start-up settings,
// creates the engines in their fixed order, keeps the current level, the key
// table and the mouse, runs one main-loop turn per Update and performs level
// switches.
//
// Threads: everything here runs on the main thread. A level switch starts
// the new level's loader thread (core/GameLevel.h), which only reads object
// files into chains that no other node points at and builds their objects
// from the templates it has just read; it touches neither the tree nor the
// engines' trees, and the main thread neither updates nor draws the new
// level's children until it has linked those chains in.
class CObjectManager : public CBaseObject
{
public:
    struct SLevelParams
    {
        int teamCount = 0;
        bool keepNetwork = false;
        MATH::SVector3<float> teamColors[4] = {};
        // A team with no colour of its own takes its first car's.
        bool teamColorless[4] = {};
    };

    // What the manager builds; tests leave the window out.
    struct SOptions
    {
        bool createWindow = true;
    };

    explicit CObjectManager(const std::string& setupFile);
    CObjectManager(const std::string& setupFile, const SOptions& options);
    ~CObjectManager() override;

    void Update() override;
    CBaseObject* Clone() override { return nullptr; }
    bool Command(const std::string& line) override;
    void ReadFile(std::istream&) override {}

    static PLATFORM::LRESULT WndProc(PLATFORM::HWND window, PLATFORM::UINT message, PLATFORM::WPARAM wParam,
                                     PLATFORM::LPARAM lParam);
    // The window procedure's work on this manager (the same table, testable).
    PLATFORM::LRESULT HandleMessage(PLATFORM::HWND window, PLATFORM::UINT message, PLATFORM::WPARAM wParam,
                                    PLATFORM::LPARAM lParam);

    bool SwitchLevel(const std::string& name);
    void SetNextLevel(const std::string& name) { mNextLevel = name; }
    // Leaves the level (and a network session) for "Main Menu" at the end
    // of this turn, as Escape does.
    void ReturnToMainMenu();

    // The entry's loop: run turns while this is true.
    bool KeepRunning() const { return !mQuit || mLoading; }
    bool ReloadRequested() const { return mReloadRequested; }
    const std::string& SetupFile() const { return mSetupFile; }
    const std::string& CurrentLevelName() const { return mCurrentLevelName; }
    CBaseObject* GetResources() const { return mResources; }

    // Tests of the main loop stand in for the window's message queue.
    void ProcessMessage(const PLATFORM::SMessage& message);

    SLevelParams mLevelParams;
    bool mReloadRequested = false;
    CBaseObject* mNetwork = nullptr;
    CBaseObject* mInput = nullptr;
    CBaseObject* mGraphics = nullptr;
    CBaseObject* mPhysics = nullptr;
    CBaseObject* mSound = nullptr;
    CBaseObject* mConsole = nullptr;
    MANAGER::CGameLevel* mCurrentLevel = nullptr;
    CBaseObject* mResources = nullptr;
    std::string mCurrentLevelName;
    int mPrevMouseX = 0, mPrevMouseY = 0;
    int mMouseX = 0, mMouseY = 0;
    int mWheel = 0;
    bool mQuit = false;
    std::uint8_t mKeys[256] = {};
    bool mSwitchPending = false;
    std::string mNextLevel;
    // True from construction, and again from the moment a level starts its
    // loader thread, until the current level has taken the loaded objects on
    // the main thread (or is destroyed, or the first level has no template).
    // Read and written on the main thread (the loader thread reports through
    // its own done flag). While it is true Escape does nothing and the loop
    // keeps running even when told to quit.
    std::atomic<bool> mLoading{true};

    // The manager being built or running: set by the constructor before it builds anything, cleared
    // by the destructor of that same manager. Everything the game does goes
    // through it, so it is null only before the entry builds the first
    // manager, between the destruction and rebuilding of a reload, at exit,
    // and in tests that build none. Main thread only: the level loader thread
    // never reads it (it works on detached chains that the main thread links
    // in; see core/GameLevel.h).
    static CObjectManager* sManager;
    static bool Reloading_Game;

private:
    void Build(const SOptions& options);
    void ReadSetupFields(std::string fields[4]);
    void AfterMessage();
    void ClearKeys();

    std::string mSetupFile;
    // Escape acts once per press.
    bool mEscapeLatched = false;
    // The character byte each key's last press set, cleared with that key.
    std::uint8_t mCharOfKey[256] = {};
    int mLastKeyDown = -1;
};
