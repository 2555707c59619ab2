/*
 * Loads a level in the background and runs it once its objects are in the tree. BeginLoad starts a
 * CLevelLoader, whose thread parses up to three object files into detached sibling chains. Update
 * polls it, and the poll that finds it done links the chains, after which Initialize runs and
 * normal tree updates begin. Initialize caches pointers to named children; the race level adds its
 * own and then starts the physics. The object manager's mLoading flag is raised when the load
 * begins and lowered when the current level has its objects linked or is destroyed.
 */
#include "core/GameLevel.h"

#include "core/EngineLinks.h"
#include "core/IDManager.h"
#include "core/NetworkLink.h"
#include "core/ObjectFile.h"
#include "core/ObjectManager.h"
#include "core/ObjectLinks.h"

#include <sstream>

namespace MANAGER
{
CLevelLoader::CLevelLoader(const std::string& templatesFile, const std::string& objectsFile,
                           const std::string& objectsFile2)
    : mFiles{templatesFile, objectsFile, objectsFile2}
{
    mThread = std::thread([this] { Run(); });
}

CLevelLoader::~CLevelLoader()
{
    // The thread may write the chain pointers until the join returns, and destroying a joinable
    // std::thread ends the program.
    Join();
    // Chains nobody took (a level destroyed mid-load) are freed here.
    for (CBaseObject* chain : {mTemplates, mObjects, mObjects2})
        while (chain)
        {
            CBaseObject* next = chain->mNext;
            delete chain;
            chain = next;
        }
}

void CLevelLoader::Join()
{
    if (mThread.joinable())
        mThread.join();
}

void CLevelLoader::Run()
{
    if (!mFiles[0].empty())
        mTemplates = LoadObjectFile(mFiles[0]);
    // The objects clone their graphics objects from the templates just read.
    CORE::CLoadingTemplateRoot templates(mTemplates);
    if (!mFiles[1].empty())
        mObjects = LoadObjectFile(mFiles[1]);
    if (!mFiles[2].empty())
        mObjects2 = LoadObjectFile(mFiles[2]);
    // Must stay after the chain writes: the release store pairs with the acquire load in IsDone,
    // so whoever sees true also sees the finished chains.
    mDone.store(true, std::memory_order_release);
}

CGameLevel::CGameLevel(const std::string& name) : CBaseObject(name, OBJECT_TYPE_NONE) {}

CGameLevel::CGameLevel(std::istream& in) : CBaseObject("", OBJECT_TYPE_NONE)
{
    CGameLevel::ReadFile(in);
}

// The loader, the loaded flags and the cached child pointers are not copied. The copy starts
// unloaded, and no loader is shared that both destructors would delete.
CGameLevel::CGameLevel(const CGameLevel& other)
    : CBaseObject(other), mTemplatesFile(other.mTemplatesFile), mObjectsFile(other.mObjectsFile),
      mObjectsFile2(other.mObjectsFile2), mShowLoadingScreen(other.mShowLoadingScreen)
{
    // The level behaviour is never set, so a clone starts without one.
}

CGameLevel::~CGameLevel()
{
    delete mLoader;
    mLoader = nullptr;
    // Only the current level clears the manager's pointer; a template or an already replaced level
    // must leave it alone.
    if (CObjectManager::sManager && CObjectManager::sManager->mCurrentLevel == this)
    {
        CObjectManager::sManager->mCurrentLevel = nullptr;
        CObjectManager::sManager->mLoading = false;
    }
}

void CGameLevel::ReadLevelFields(std::istream& in)
{
    std::string files[3];
    for (std::string& f : files)
        ReadQuoted(in, f);
    // An empty quoted name keeps the value the member already had.
    if (!files[0].empty()) mTemplatesFile = files[0];
    if (!files[1].empty()) mObjectsFile = files[1];
    if (!files[2].empty()) mObjectsFile2 = files[2];
    int show = 0;
    // Any non-zero number turns the loading screen on. Without a number the old setting stays, and
    // only failbit is cleared so that the skip below can go on reading.
    if (in >> show)
        mShowLoadingScreen = show != 0;
    else
        in.clear(in.rdstate() & ~std::ios::failbit);
    SkipToBlockEnd(in);
}

void CGameLevel::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    ReadLevelFields(in);
}

void CGameLevel::BeginLoad()
{
    if (mLoader)
        return;
    if (CObjectManager::sManager)
        CObjectManager::sManager->mLoading = true;
    ENGINES::SetTemplateRoot(nullptr);
    mLoader = new CLevelLoader(mTemplatesFile, mObjectsFile, mObjectsFile2);
}

bool CGameLevel::PollLoader()
{
    // Stays true after linking, so a poll made outside Update does not keep a later Update from
    // running Initialize.
    if (mObjectsLinked)
        return true;
    if (!mLoader || !mLoader->IsDone())
        return false;
    // The done flag is set before Run returns and its local CLoadingTemplateRoot is destroyed; the
    // join waits for that too.
    mLoader->Join();
    CBaseObject* templates = new CBaseObject("Templates", OBJECT_TYPE_NONE);
    templates->mState &= ~(OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE);
    templates->LinkNewChildren(mLoader->mTemplates);
    ENGINES::SetTemplateRoot(templates);
    LinkNewChildren(mLoader->mObjects);
    LinkNewChildren(mLoader->mObjects2);
    // The tree owns these nodes now. The loader's destructor frees any chain it still holds, so
    // the pointers must be null before the delete.
    mLoader->mTemplates = mLoader->mObjects = mLoader->mObjects2 = nullptr;
    delete mLoader;
    mLoader = nullptr;
    mObjectsLinked = true;
    if (CObjectManager::sManager && CObjectManager::sManager->mCurrentLevel == this)
        CObjectManager::sManager->mLoading = false;
    return true;
}

void CGameLevel::Update()
{
    if (!mLoaded)
    {
        if (!PollLoader())
            return;
        Initialize();
        ENGINES::NetworkFinishedLoading();
        mLoaded = true;
    }
    CBaseObject::Update();
}

void CGameLevel::Draw()
{
    if (mLoaded)
        CBaseObject::Draw();
    else if (mShowLoadingScreen)
        DrawLoadingScreen();
}

void CGameLevel::DrawLoadingScreen()
{
    ENGINES::DrawLoadingText();
}

bool CGameLevel::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    if (word == "pause")
    {
        mState &= ~OBJECT_STATE_ACTIVE;
        DebugLine("Level paused!");
        return true;
    }
    if (word == "unpause")
    {
        mState |= OBJECT_STATE_ACTIVE;
        DebugLine("Level unpaused!");
        return true;
    }
    if (word == "debug")
        return CBaseObject::Command(line);
    return false;
}

void CGameLevel::SetBehavior(const std::string&)
{
    // Levels run without a behaviour: nothing in the game sets one.
    mBehavior = nullptr;
}

CBaseObject* CGameLevel::CacheChild(const std::string& name)
{
    CBaseObject* child = FindChild(name);
    if (child)
        child->SetDeletable(false);
    return child;
}

void CGameLevel::Initialize()
{
    mGameWorld = CacheChild("Game World");
    mHUD = CacheChild("HUD");
    mCollisionSurfaces = CacheChild("Collision Surfaces");
    mBehavior = nullptr;
}

// The base is built from an empty name, not from the stream, because ReadFile reads the nested
// base block itself.
CRaceLevel::CRaceLevel(std::istream& in) : CGameLevel("")
{
    CRaceLevel::ReadFile(in);
}

CRaceLevel::CRaceLevel(const CRaceLevel& other)
    : CGameLevel(other), mMaxPlayers(other.mMaxPlayers), mMaxTeams(other.mMaxTeams)
{
}

CRaceLevel::~CRaceLevel() = default;

void CRaceLevel::ReadRaceFields(std::istream& in)
{
    int c;
    // Stops at the opening of the fields or at the end of the block. A block closed without
    // fields, or a stream that ends, leaves both limits unchanged; "(4 2" gives 4 players and 2
    // teams.
    while ((c = in.get()) != EOF && c != '(' && c != ']')
    {
    }
    if (c == '(')
    {
        if (!(in >> mMaxPlayers >> mMaxTeams))
            in.clear(in.rdstate() & ~std::ios::failbit);
        SkipToBlockEnd(in);
    }
}

void CRaceLevel::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CGameLevel::ReadFile(in);
    ReadRaceFields(in);
}

namespace
{
// The first child of a named child, made undeletable because it is cached.
CBaseObject* FirstChildOf(CBaseObject* parent, const std::string& name)
{
    CBaseObject* holder = parent ? parent->FindChild(name) : nullptr;
    if (!holder || !holder->mChild)
        return nullptr;
    // The holder is protected as well, since deleting it would destroy the cached child with it.
    holder->SetDeletable(false);
    holder->mChild->SetDeletable(false);
    return holder->mChild;
}
}

void CRaceLevel::Initialize()
{
    // The base call comes first: the lookups below start from the mGameWorld and mHUD it sets.
    CGameLevel::Initialize();
    mRacingLine = mGameWorld ? mGameWorld->FindChild("Racing Line") : nullptr;
    if (mRacingLine)
        mRacingLine->SetDeletable(false);
    mGroundMap = FirstChildOf(mGameWorld, "Ground Map");
    mPaintMap = FirstChildOf(mGameWorld, "Paint Map");
    mPaintParticles = FirstChildOf(mGameWorld, "Paint Particle System");
    mMiniMap = FirstChildOf(mHUD, "MiniMap");
    ENGINES::InitializePhysicsLevel(this);
}

std::string CRaceLevel::WhyNotRaceable() const
{
    if (!mGroundMap)
        return "has no ground map";
    // Cars without one of them the player's: a race nobody here can drive.
    // A joining client is given its car by the host after loading, and a
    // track without cars (a client's before the host's snapshot) is no race
    // yet.
    const CORE::INetworkLink* link = CORE::NetworkLink();
    // Without a network link this side counts as no client. With 3 players and none of them local,
    // a host or an offline game is refused while a client passes.
    const bool client = link && link->Role() == CORE::TNetworkRole::Client;
    const ID::CIDManager& ids = ID::CIDManager::Instance();
    if (!client && ids.GetPlayerCount() > 0 && !ids.GetLocalPlayer())
        return "has no local player";
    return "";
}

void CRaceLevel::Update()
{
    CGameLevel::Update();
    // While the level is still loading the check is put off; once made, it is not repeated.
    if (!mLoaded || mRaceChecked || !IsRace())
        return;
    mRaceChecked = true;
    const std::string why = WhyNotRaceable();
    if (why.empty())
        return;
    CObjectManager* manager = CObjectManager::sManager;
    // A switch already asked for stands.
    if (!manager || manager->mCurrentLevel != this || manager->mSwitchPending)
    {
        DebugLine("Level \"" + mName + "\" " + why + ".");
        return;
    }
    DebugLine("Level \"" + mName + "\" " + why + "; back to the main menu.");
    manager->ReturnToMainMenu();
}

CMenuLevel::CMenuLevel(std::istream& in) : CRaceLevel("")
{
    CMenuLevel::ReadFile(in);
}

CMenuLevel::CMenuLevel(const CMenuLevel& other) : CRaceLevel(other) {}

void CMenuLevel::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    // Goes straight to the level's reader, not the race level's: a menu block nests a level block
    // directly, and whatever follows it is skipped.
    CGameLevel::ReadFile(in);
    SkipToBlockEnd(in);
}

void CMenuLevel::Initialize()
{
    mMenuState = 0;
    CRaceLevel::Initialize();
}
}
