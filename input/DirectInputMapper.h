#pragma once
#include "platform/InputDevices.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace INPUT
{
// One entry of the game's action table: the action bit (the application
// data of the action), the device semantic it is mapped from, its flags and
// its name.
struct SAction
{
    std::uint32_t bit;
    std::uint32_t semantic;
    std::uint32_t flags;
    const char* name;
};

constexpr int ActionCount = 33;
extern const SAction gActions[ActionCount];

// Special action bits of the two controller axes; their events become pairs
// of ordinary bits.
constexpr std::uint32_t ACTION_AXIS_LATERAL = 0x7F000001;
constexpr std::uint32_t ACTION_AXIS_MOVE = 0x7F000002;
// Actions that count every event as a press and are never held.
constexpr std::uint32_t ACTION_PRESS_ONLY = 0x100 | 0x200 | 0x400;
// "Debug 9": keeps its live value while a recording plays back.
constexpr std::uint32_t ACTION_DEBUG_9 = 0x400000;

// Maps keyboard and game-controller events onto the game's action bits and
// keeps three words: held, pressed in the last update, released in the last
// update. Also records the held word to a file and plays such a file back.
class CDirectInputMapper
{
public:
    static constexpr int MaxDevices = 4;
    static constexpr int EventsPerUpdate = 10;
    static constexpr size_t MaxNameLength = 35;

    // The mapper that was initialised last (Init sets it; the destructor of
    // that same mapper clears it): the local player's, a member of its input
    // source, so it lives as long as that source. Null until the source is
    // made. Main thread only.
    static CDirectInputMapper* Instance;

    CDirectInputMapper() = default;
    ~CDirectInputMapper();
    CDirectInputMapper(const CDirectInputMapper&) = delete;
    CDirectInputMapper& operator=(const CDirectInputMapper&) = delete;

    // instance and window are the game's handles (unused on this platform);
    // hub defaults to the process-wide device hub.
    void Init(void* instance, void* window, PLATFORM::CInputDeviceHub* hub = nullptr);
    void Update();

    std::uint32_t IsHeld(std::uint32_t mask) const { return mHeld & mask; }
    std::uint32_t WasPressed(std::uint32_t mask) const { return mPressed & mask; }
    std::uint32_t WasReleased(std::uint32_t mask) const { return mReleased & mask; }

    // Events that arrived while inactive are dropped (the devices were let go).
    void Activate();
    void Deactivate();
    // While muted the keyboard counts as released and its events are read
    // and dropped, so keys typed elsewhere (the console) neither act now nor
    // later; game controllers keep working.
    void MuteKeyboard(bool muted) { mKeyboardMuted = muted; }

    // Forgets the devices and enumerates them again.
    void ConfigureDevices();

    bool StartRecording(const std::string& file);
    void StopRecording();
    bool StartPlayback(const std::string& file);
    void StopPlayback();
    bool IsRecording() const { return mRecording; }
    bool IsPlayingBack() const { return mPlayingBack; }

    bool DevicesEnabled() const { return mDevicesEnabled; }
    int DeviceCount() const { return mDeviceCount; }
    const std::string& DeviceName(int index) const { return mDevices[index].name; }

private:
    struct SDeviceState
    {
        std::shared_ptr<PLATFORM::CInputDevice> device;
        std::string name;
        std::map<std::uint32_t, std::uint32_t> actionMap; // control -> action bit
        std::map<std::uint32_t, bool> down;               // control -> held
        std::uint32_t axisBits = 0;
        std::uint32_t Held() const;
    };

    void EnumerateDevices();
    void ForgetDevices();
    static bool BuildActionMap(SDeviceState& state);
    std::uint32_t LiveHeld() const;
    void ApplyEvent(SDeviceState& state, const PLATFORM::SInputEvent& event, std::uint32_t& frameOnly);
    void ReleaseAll(SDeviceState& state);
    void PlaybackStep();
    bool ReadRecord(std::uint32_t& frames, std::uint32_t& held);
    void WriteRecord(std::uint32_t frames, std::uint32_t held);

    PLATFORM::CInputDeviceHub* mHub = nullptr;
    std::uint32_t mHubGeneration = 0;
    bool mDevicesEnabled = false;
    bool mActive = false;
    bool mKeyboardMuted = false;
    std::uint32_t mHeld = 0;
    std::uint32_t mPressed = 0;
    std::uint32_t mReleased = 0;
    SDeviceState mDevices[MaxDevices];
    int mDeviceCount = 0;
    bool mRecording = false;
    bool mPlayingBack = false;
    std::uint32_t mPlaybackCountdown = 0;
    std::uint32_t mFramesSinceRecord = 0;
    std::uint32_t mNextHeld = 0;
    std::uint32_t mPlaybackHeld = 0;
    std::ifstream mPlaybackFile;
    std::ofstream mRecordFile;
};
}
