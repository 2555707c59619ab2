#pragma once
#include "core/BaseObject.h"
#include "input/DirectInputMapper.h"

#include <cstdint>
#include <string>

namespace INPUT
{
// Control flags of an input source, by index.
enum EControlFlag : int
{
    CONTROL_LEFT = 0,
    CONTROL_RIGHT = 1,
    CONTROL_ACCELERATE = 2,
    CONTROL_BRAKE = 3,
    CONTROL_FIRE_PAINT = 4,
    CONTROL_SQUIRT_PAINT = 5,
    CONTROL_NEXT_NOZZLE = 6,
    CONTROL_PREVIOUS_NOZZLE = 7,
    CONTROL_PAUSE = 8,
    CONTROL_UP_OPTION = 9,
    CONTROL_DOWN_OPTION = 10,
    CONTROL_FLAG_COUNT = 16, // 11-15 are spare and never set
};

// A source of a car's controls: 16 flag bytes, each 0 or 1, refreshed once
// per frame by Update.
class CInput : public CBaseObject
{
public:
    explicit CInput(const std::string& name);
    void Update() override {}
    void Reset();

    std::uint8_t mControls[CONTROL_FLAG_COUNT] = {};
};

// A source whose flags are written by code (AI drivers, network players).
class CVirtualInput : public CInput
{
public:
    explicit CVirtualInput(const std::string& name) : CInput(name) {}
};

// The local player's source: keyboard and game controllers through the
// action mapper.
class CPlayerInput : public CInput
{
public:
    // instance and window are the game's handles; hub defaults to the
    // process-wide device hub (tests pass their own).
    CPlayerInput(const std::string& name, void* instance, void* window,
                 PLATFORM::CInputDeviceHub* hub = nullptr);
    ~CPlayerInput() override;
    void Update() override;

    static CPlayerInput* GetInstance() { return Instance; }
    CDirectInputMapper& Mapper() { return mMapper; }

    // The local player's source ("Input" under "Input Sources"): set by its
    // constructor, cleared by the destructor of that same source. The input
    // engine makes it when a window is open; otherwise the first driver
    // behaviour that needs it does. Owned by the input engine, so it lives
    // as long as "System"; null without a window until a car asks for it.
    // Main thread only.
    static CPlayerInput* Instance;

private:
    CDirectInputMapper mMapper;
};

// The "Input Engine" node under "System": its child "Input Sources" holds
// every source that is updated each frame or found by name.
class CInputEngine : public CBaseObject
{
public:
    CInputEngine();
    ~CInputEngine() override;

    CInput* FindSource(const std::string& name) const;
    bool AddSource(CInput* source);
    // Unlinks and destroys the source of that name, then links the new one.
    bool ReplaceSource(const std::string& name, CInput* source);
    CBaseObject* Sources() const { return mSources; }

    // The engine the manager built: set by the constructor, cleared by the
    // destructor of that same engine; it lives as long as "System". Null
    // before the manager is built and in tests without one. Main thread only.
    static CInputEngine* Instance;

private:
    CBaseObject* mSources = nullptr;
};
}
