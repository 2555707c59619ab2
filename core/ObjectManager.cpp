/*
 * Runs the root of the object tree: builds the engines, timers and level templates from a settings
 * file, then drives one turn at a time. Window messages reach HandleMessage through the static
 * sManager and become key, mouse and wheel state, and AfterMessage turns a held Escape into
 * leaving the level or quitting. Update pumps the messages, polls the level loader, updates the
 * tree and only then carries out a pending level switch. SwitchLevel deletes the running level and
 * starts loading a clone of a template, so the templates must outlive every switch.
 */
#include "core/ObjectManager.h"

#include "core/EngineLinks.h"
#include "core/GameLevel.h"
#include "core/GameTimer.h"
#include "core/MemoryManager.h"
#include "core/ObjectFile.h"
#include "platform/MessageQueue.h"
#include "platform/base/DataPath.h"

#include <cstring>
#include <fstream>
#include <iostream>

CObjectManager* CObjectManager::sManager = nullptr;
bool CObjectManager::Reloading_Game = false;

namespace
{
// 27 is Escape both as a virtual key and as a character, so WM_KEYDOWN and WM_CHAR write the same
// entry of mKeys.
constexpr int KEY_ESCAPE = 27;

// Reads the next bracketed field: skips to "[", takes everything up to "]".
bool ReadBracketedField(std::istream& in, std::string& text)
{
    text.clear();
    return ReadDelimited(in, '[', ']', text);
}

// The node is marked undeletable, yet the manager's destructor still frees it, since that uses
// plain delete. The caller must link it into the tree.
CBaseObject* MakeHolder(const char* name, std::uint8_t type)
{
    CBaseObject* node = new CBaseObject(name, type);
    node->SetDeletable(false);
    return node;
}
}

CObjectManager::CObjectManager(const std::string& setupFile) : CObjectManager(setupFile, SOptions{}) {}

CObjectManager::CObjectManager(const std::string& setupFile, const SOptions& options)
    : CBaseObject("System", OBJECT_TYPE_MANAGER), mSetupFile(setupFile)
{
    SetDeletable(false);
    // Set before Build, because WndProc looks the manager up here and the window made during Build
    // may already send messages.
    sManager = this;
    Build(options);
}

// Field 0 goes to the graphics engine, field 2 names the file of level templates and field 3 the
// first level. Reading stops at the first failure, and the later fields stay as the caller passed
// them.
void CObjectManager::ReadSetupFields(std::string fields[4])
{
    std::ifstream in(PLATFORM::ResolveDataPath(mSetupFile));
    if (!in)
    {
        std::cerr << "Tintrace: cannot open the start-up settings \"" << mSetupFile << "\"" << std::endl;
        DebugLine("Cannot open the start-up settings \"" + mSetupFile + "\".");
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (!ReadBracketedField(in, fields[i]))
        {
            DebugLine("The start-up settings \"" + mSetupFile + "\" hold fewer than four fields.");
            return;
        }
}

void CObjectManager::Build(const SOptions& options)
{
    std::string fields[4];
    ReadSetupFields(fields);
    ClearKeys();

    CBaseObject* graphics = options.createWindow ? MANAGER::ENGINES::CreateGraphicsEngine(fields[0], &WndProc) : nullptr;
    mGraphics = graphics;
    mInput = MANAGER::ENGINES::CreateInputEngine();
    mNetwork = MANAGER::ENGINES::CreateNetworkEngine();
    mPhysics = MANAGER::ENGINES::CreatePhysicsEngine();
    mSound = MANAGER::ENGINES::CreateSoundEngine();
    int width = 800, height = 600;
    MANAGER::ENGINES::GetWindowSize(width, height);
    mConsole = MANAGER::ENGINES::CreateConsole(width, height);

    CBaseObject* timers = MakeHolder("Timers", OBJECT_TYPE_NONE);
    timers->mState &= ~OBJECT_STATE_VISIBLE;
    LinkNewChildren(timers);
    auto* worldTimer = new TIMER::CGameTimer("World Timer");
    worldTimer->SetDeletable(false);
    TIMER::CGameTimer::pWorldTimer = worldTimer;
    worldTimer->Update();
    worldTimer->SetValue(0.0);
    timers->LinkNewChildren(worldTimer);

    LinkNewChildren(mNetwork);
    LinkNewChildren(mInput);
    mCurrentLevel = new MANAGER::CGameLevel("Game Level");
    mCurrentLevel->mState |= OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE | OBJECT_STATE_COLLAPSED;
    LinkNewChildren(mCurrentLevel);
    for (CBaseObject* engine : {mPhysics, mConsole, mGraphics, mSound})
        LinkNewChildren(engine);

    mResources = MakeHolder("Resources", OBJECT_TYPE_NONE);
    mResources->mState = OBJECT_STATE_COLLAPSED;
    LinkNewChildren(mResources);
    CBaseObject* levels = MakeHolder("Levels", OBJECT_TYPE_NONE);
    CBaseObject* pools = MakeHolder("Memory Managers", OBJECT_TYPE_BORROWS);
    mResources->LinkNewChildren(levels);
    mResources->LinkNewChildren(pools);
    // The pool chain is global and not owned by this manager, so it is attached only while no
    // other node holds it.
    if (MEMORY::gManagerList && !MEMORY::gManagerList->mParent)
        pools->LinkNewChildren(MEMORY::gManagerList);

    // The loaded levels serve as templates: SwitchLevel finds them by name under this node and
    // runs clones.
    if (!fields[2].empty())
        levels->LinkNewChildren(MANAGER::LoadObjectFile(fields[2]));

    if (!SwitchLevel(fields[3]))
    {
        // Nothing will ever load: let the program end when told to.
        mLoading = false;
        std::cerr << "Tintrace: the first level \"" << fields[3] << "\" has no template" << std::endl;
        DebugLine("The first level \"" + fields[3] + "\" has no template.");
    }
}

// The loop relies on each child's destructor unlinking it from the parent, which moves mChild on
// to the next one.
CObjectManager::~CObjectManager()
{
    // The children go in order: timers, engines, level, resources. The pools
    // under "Memory Managers" are only let go of.
    while (mChild)
        delete mChild;
    // The level's cars went with it: no player id may still point at one
    // (the next manager's first level would reset them only then).
    MANAGER::ENGINES::ResetIds();
    MANAGER::ENGINES::SetTemplateRoot(nullptr);
    MANAGER::ENGINES::ReleaseGlobals();
    // A manager built later has already put itself here and must keep receiving the window's
    // messages.
    if (sManager == this)
        sManager = nullptr;
}

// The key-to-character links go together with the keys: a link left behind would let a later
// key-up clear a character it did not set.
void CObjectManager::ClearKeys()
{
    std::memset(mKeys, 0, sizeof mKeys);
    std::memset(mCharOfKey, 0, sizeof mCharOfKey);
    mEscapeLatched = false;
}

void CObjectManager::ProcessMessage(const PLATFORM::SMessage& message)
{
    if (message.message == PLATFORM::WM_QUIT)
        mQuit = true;
    else
        HandleMessage(message.window, message.message, message.wParam, message.lParam);
    AfterMessage();
}

// Holding Escape repeats WM_KEYDOWN. The latch lets only the first one act; otherwise one long
// press would leave the level and then quit from the main menu. While a level loads the latch
// stays open, so a key still held then acts at the first message afterwards.
void CObjectManager::AfterMessage()
{
    if (!mKeys[KEY_ESCAPE] || mLoading || mEscapeLatched)
        return;
    mEscapeLatched = true;
    if (mCurrentLevelName == "Main Menu")
    {
        mQuit = true;
        return;
    }
    ReturnToMainMenu();
}

// Only requests the switch, which Update performs after the tree's update, so no level is deleted
// while its own objects are running. The disconnect happens at once.
void CObjectManager::ReturnToMainMenu()
{
    mNextLevel = "Main Menu";
    mSwitchPending = true;
    if (MANAGER::ENGINES::NetworkIsConnected())
        MANAGER::ENGINES::NetworkDisconnect();
}

void CObjectManager::Update()
{
    // Cleared before the messages are read, so the wheel counts this turn's notches only and a
    // mouse that stays still shows no movement.
    mWheel = 0;
    mPrevMouseX = mMouseX;
    mPrevMouseY = mMouseY;

    if (mGraphics)
    {
        PLATFORM::SMessage message;
        while (PLATFORM::PeekMessage(message))
        {
            if (message.message == PLATFORM::WM_QUIT)
            {
                mQuit = true;
                AfterMessage();
            }
            else
            {
                PLATFORM::DispatchMessage(message);
                AfterMessage();
            }
            // Handling a message may have put another manager in place; this one then ends its
            // turn.
            if (sManager != this)
                return;
        }
    }

    // A level that finishes loading is taken in even while a reload waits:
    // the entry's loop rebuilds the manager only once nothing is loading.
    if (mCurrentLevel)
        mCurrentLevel->PollLoader();

    // The entry's loop rebuilds the manager; nothing more this turn.
    if (mReloadRequested)
        return;

    if (!mQuit)
    {
        CBaseObject::Update();
        Clean();
    }
    if (mSwitchPending)
    {
        // A switch waits until the level that is loading has loaded.
        if (mCurrentLevel && mCurrentLevel->IsLoading())
            return;
        // Cleared first because the result is ignored: a name without a template is dropped, not
        // tried again every turn.
        mSwitchPending = false;
        SwitchLevel(mNextLevel);
    }
}

// False from the first two checks means the running level is untouched. True means only that
// loading has begun; PollLoader takes the level in on a later turn.
bool CObjectManager::SwitchLevel(const std::string& name)
{
    CBaseObject* levels = mResources ? mResources->FindChild("Levels") : nullptr;
    auto* level = levels ? dynamic_cast<MANAGER::CGameLevel*>(levels->FindChild(name)) : nullptr;
    if (!level)
        return false;
    if (mCurrentLevel && mCurrentLevel->IsLoading())
        return false;

    if (!mLevelParams.keepNetwork)
        MANAGER::ENGINES::LeaveHostedSession();
    // The flag holds for one switch, so the next one leaves a hosted session unless it is set
    // again.
    mLevelParams.keepNetwork = false;
    MANAGER::ENGINES::ResetIds();
    MANAGER::ENGINES::ResetTeams();

    const bool wasPaused = mCurrentLevel && !(mCurrentLevel->mState & OBJECT_STATE_ACTIVE);
    // Physics stops before the old level's objects are deleted and is reset once they are gone.
    MANAGER::ENGINES::StopPhysics();
    // The neighbours must be read before the delete. They put the clone in the old level's place,
    // which keeps the order of the siblings.
    CBaseObject* before = mCurrentLevel ? mCurrentLevel->mPrev : nullptr;
    CBaseObject* after = mCurrentLevel ? mCurrentLevel->mNext : nullptr;
    delete mCurrentLevel;
    mCurrentLevel = nullptr;
    MANAGER::ENGINES::ResetPhysics();
    MANAGER::ENGINES::StopAllSoundEffects();

    auto* clone = dynamic_cast<MANAGER::CGameLevel*>(level->Clone());
    if (!clone)
        return false;
    if (before)
        before->LinkAfter(clone);
    else if (after)
        after->LinkFront(clone);
    else
        LinkNewChildren(clone);
    mCurrentLevel = clone;
    if (wasPaused)
        clone->mState &= ~OBJECT_STATE_ACTIVE;
    else
        clone->mState |= OBJECT_STATE_ACTIVE;
    mCurrentLevelName = name;
    clone->BeginLoad();
    return true;
}

// True means the word was recognised, even when the command failed. A switch from here happens at
// once instead of waiting for Update.
bool CObjectManager::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "switchlevel")
    {
        std::string name;
        if (!QuotedArgument(line, name))
            DebugLine("No new level specified.");
        else if (mCurrentLevel && mCurrentLevel->IsLoading())
            DebugLine("A level is loading; try again when it has loaded.");
        else if (SwitchLevel(name))
            DebugLine("New level set.");
        else
            DebugLine("Level not found.");
        return true;
    }
    if (word == "debug")
        return CBaseObject::Command(line);
    if (word == "delete")
    {
        DebugLine("This object cannot be deleted.");
        return true;
    }
    return false;
}

PLATFORM::LRESULT CObjectManager::WndProc(PLATFORM::HWND window, PLATFORM::UINT message, PLATFORM::WPARAM wParam,
                                          PLATFORM::LPARAM lParam)
{
    if (!sManager)
        return PLATFORM::DefWindowProc(window, message, wParam, lParam);
    return sManager->HandleMessage(window, message, wParam, lParam);
}

PLATFORM::LRESULT CObjectManager::HandleMessage(PLATFORM::HWND window, PLATFORM::UINT message,
                                                PLATFORM::WPARAM wParam, PLATFORM::LPARAM lParam)
{
    using namespace PLATFORM;
    switch (message)
    {
    case WM_CREATE:
        return 0;
    case WM_SIZE:
    {
        const int width = LowWord(static_cast<std::uintptr_t>(lParam));
        int height = HighWord(static_cast<std::uintptr_t>(lParam));
        // A window squeezed to no height counts as 1 high, so width divided by height stays
        // defined.
        if (height == 0)
            height = 1;
        MANAGER::ENGINES::ResizeGraphics(width, height);
        MANAGER::ENGINES::ConsoleResize(width, height);
        return 0;
    }
    case WM_KILLFOCUS:
        // The key-up of a key held now may go to another window, which would leave the key stuck
        // down.
        ClearKeys();
        return 0;
    case WM_CLOSE:
        // The quit message comes back through the queue, where Update sets mQuit; the default
        // handling would destroy the window here.
        PLATFORM::PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
    {
        const unsigned char code = static_cast<unsigned char>(wParam & 0xFF);
        mLastKeyDown = code;
        // A key the console takes counts as up for the game. The code is remembered either way, to
        // pair it with the character that follows.
        mKeys[code] = MANAGER::ENGINES::ConsoleVirtualKey(code, mMouseX, mMouseY) ? 0 : 1;
        return 0;
    }
    case WM_KEYUP:
    {
        const unsigned char code = static_cast<unsigned char>(wParam & 0xFF);
        mKeys[code] = 0;
        // A character byte this key set goes with the key.
        if (mCharOfKey[code])
        {
            mKeys[mCharOfKey[code]] = 0;
            mCharOfKey[code] = 0;
        }
        if (code == KEY_ESCAPE)
            mEscapeLatched = false;
        return 0;
    }
    case WM_CHAR:
    {
        const unsigned char character = static_cast<unsigned char>(wParam & 0xFF);
        if (MANAGER::ENGINES::ConsoleKeyboard(character, mMouseX, mMouseY))
        {
            mKeys[character] = 0;
            // The key-down came first and may have set the letter's virtual key: for 'a', 97 - 32
            // = 65, the code of the A key.
            if (character >= 'a' && character <= 'z')
                mKeys[character - 32] = 0;
        }
        else
        {
            mKeys[character] = 1;
            // Characters have no release message of their own. Pressing A sets 65, then 'a' sets
            // 97 and links it to 65, so the key-up of 65 clears both.
            if (mLastKeyDown >= 0)
                mCharOfKey[mLastKeyDown] = character;
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        mPrevMouseX = mMouseX;
        mPrevMouseY = mMouseY;
        mMouseX = LowWord(static_cast<std::uintptr_t>(lParam));
        mMouseY = HighWord(static_cast<std::uintptr_t>(lParam));
        MANAGER::ENGINES::ConsoleMouseMove(mMouseX, mMouseY);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        MANAGER::ENGINES::ConsoleMouseButton(message, LowWord(static_cast<std::uintptr_t>(lParam)),
                                             HighWord(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_MOUSEWHEEL:
        // Added up because several wheel messages can arrive in one turn; a delta of two
        // WHEEL_DELTA adds 2.
        mWheel += WheelDelta(wParam) / WHEEL_DELTA;
        return 0;
    default:
        return PLATFORM::DefWindowProc(window, message, wParam, lParam);
    }
}
