/*
 * Turns the local player's devices into control flag bytes and keeps a tree of input sources that
 * are found by name. On each update the player source first updates its mapper, then copies the
 * mapper's action bits into mControls, which is indexed by EControlFlag. The source tree accepts
 * only sources that have no parent yet.
 */
#include "input/Input.h"

#include "core/EngineTable.h"

#include <cstring>

namespace INPUT
{
CPlayerInput* CPlayerInput::Instance = nullptr;
CInputEngine* CInputEngine::Instance = nullptr;

CInput::CInput(const std::string& name) : CBaseObject(name, OBJECT_TYPE_NONE)
{
    Reset();
}

void CInput::Reset()
{
    std::memset(mControls, 0, sizeof mControls);
}

CPlayerInput::CPlayerInput(const std::string& name, void* instance, void* window, PLATFORM::CInputDeviceHub* hub)
    : CInput(name)
{
    mMapper.Init(instance, window, hub);
    Instance = this;
}

CPlayerInput::~CPlayerInput()
{
    // A newer instance may have taken over the pointer, so only the current holder clears it.
    if (Instance == this)
        Instance = nullptr;
}

void CPlayerInput::Update()
{
    mMapper.MuteKeyboard(CORE::Console().TakesKeyboard());
    mMapper.Update();
    // The position in HeldBits is the flag index: 0x10 at position 4 feeds CONTROL_FIRE_PAINT.
    static constexpr std::uint32_t HeldBits[6] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x80};
    for (int i = 0; i < 6; ++i)
        mControls[i] = mMapper.IsHeld(HeldBits[i]) ? 1 : 0;
    mControls[CONTROL_NEXT_NOZZLE] = mMapper.WasPressed(0x20) ? 1 : 0;
    mControls[CONTROL_PREVIOUS_NOZZLE] = mMapper.WasPressed(0x40) ? 1 : 0;
    mControls[CONTROL_PAUSE] = mMapper.WasPressed(0x200) ? 1 : 0;
    mControls[CONTROL_UP_OPTION] = mMapper.IsHeld(0x800) ? 1 : 0;
    mControls[CONTROL_DOWN_OPTION] = mMapper.IsHeld(0x1000) ? 1 : 0;
}

CInputEngine::CInputEngine() : CBaseObject("Input Engine", OBJECT_TYPE_NONE)
{
    SetDeletable(false);
    mSources = new CBaseObject("Input Sources", OBJECT_TYPE_NONE);
    mSources->SetDeletable(false);
    LinkNewChildren(mSources);
    Instance = this;
}

CInputEngine::~CInputEngine()
{
    if (Instance == this)
        Instance = nullptr;
}

CInput* CInputEngine::FindSource(const std::string& name) const
{
    return dynamic_cast<CInput*>(mSources->FindChild(name));
}

bool CInputEngine::AddSource(CInput* source)
{
    if (!source || source->mParent)
        return false;
    return mSources->LinkNewChildren(source);
}

bool CInputEngine::ReplaceSource(const std::string& name, CInput* source)
{
    // Tested before the old source is touched, so a refused replacement leaves the existing source
    // linked and alive.
    if (!source || source->mParent)
        return false;
    if (CBaseObject* old = mSources->FindChild(name))
    {
        old->Unlink();
        delete old; // nothing else owns it once it is out of the tree
    }
    return mSources->LinkNewChildren(source);
}
}
