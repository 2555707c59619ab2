#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace PLATFORM
{
// Device kinds, numbered as the action mapper classifies them.
enum class EInputDeviceType : std::uint8_t
{
    Mouse = 0x12,
    Keyboard = 0x13,
    Joystick = 0x14,
    Gamepad = 0x15,
};

// Value of a button or key event.
constexpr std::int32_t INPUT_BUTTON_DOWN = 0x80;
constexpr std::int32_t INPUT_BUTTON_UP = 0;
// Axes report 0 .. INPUT_AXIS_MAX (centre about half way).
constexpr std::int32_t INPUT_AXIS_MIN = 0;
constexpr std::int32_t INPUT_AXIS_MAX = 99;

// Controls of a game controller (the events' control numbers). The left stick
// gives axis events; the triggers act as buttons (down past half travel, up
// below a quarter).
enum EPadControl : std::uint32_t
{
    PAD_AXIS_LEFT_X = 0,
    PAD_AXIS_LEFT_Y,
    PAD_TRIGGER_LEFT,
    PAD_TRIGGER_RIGHT,
    PAD_BUTTON_A,
    PAD_BUTTON_B,
    PAD_BUTTON_X,
    PAD_BUTTON_Y,
    PAD_BUTTON_BACK,
    PAD_BUTTON_START,
    PAD_BUTTON_LEFT_SHOULDER,
    PAD_BUTTON_RIGHT_SHOULDER,
    PAD_CONTROL_COUNT
};

// One buffered event: on a keyboard the control is the key's scan code (PC
// set 1, extended keys with 0x80 added: left arrow 0xCB); on a controller an
// EPadControl.
struct SInputEvent
{
    std::uint32_t control = 0;
    std::int32_t value = 0;
};

// One attached device with its buffer of events since the last read.
class CInputDevice
{
public:
    static constexpr size_t BufferSize = 32;

    CInputDevice(EInputDeviceType type, std::string name, std::int32_t instanceId)
        : mType(type), mName(std::move(name)), mInstanceId(instanceId)
    {
    }

    EInputDeviceType Type() const { return mType; }
    const std::string& Name() const { return mName; }
    std::int32_t InstanceId() const { return mInstanceId; }
    bool Connected() const { return mConnected; }

    // Appends an event; when the buffer is full the oldest is dropped. An
    // axis event right after one of the same axis replaces it (only the
    // latest position of a run of stick motion matters).
    void Push(const SInputEvent& event);
    // Moves up to max events (oldest first) into out; returns the count.
    int Read(SInputEvent* out, int max);
    void Flush() { mEvents.clear(); }

private:
    friend class CInputDeviceHub;
    EInputDeviceType mType;
    std::string mName;
    std::int32_t mInstanceId;
    bool mConnected = true;
    _SDL_GameController* mController = nullptr;
    bool mTriggerDown[2] = {false, false};
    std::deque<SInputEvent> mEvents;
};

// Every attached device: the keyboard first, then the game controllers in the
// order they were plugged in. Fed from the window's event pump.
class CInputDeviceHub
{
public:
    CInputDeviceHub();
    ~CInputDeviceHub();

    // Listens to the window's event pump and opens SDL's controller
    // subsystem once SDL runs, so that attached and later plugged controllers
    // arrive as device events. Cheap to call again (every frame).
    void Start();

    // Every SDL event goes through here, whether or not the console takes it.
    void Feed(const SDL_Event& event);

    const std::vector<std::shared_ptr<CInputDevice>>& Devices() const { return mDevices; }
    // Counts hot-plug changes, so a reader knows when to enumerate again.
    std::uint32_t Generation() const { return mGeneration; }

    std::shared_ptr<CInputDevice> Keyboard() const { return mDevices.front(); }
    // For tests and tools: a controller that SDL does not know.
    std::shared_ptr<CInputDevice> AddDevice(EInputDeviceType type, const std::string& name);
    void RemoveDevice(const std::shared_ptr<CInputDevice>& device);

private:
    void OpenController(int deviceIndex);
    void CloseController(std::int32_t instanceId);
    // Closes the device's controller, marks it disconnected and takes it out.
    void Detach(std::vector<std::shared_ptr<CInputDevice>>::iterator it);

    std::vector<std::shared_ptr<CInputDevice>> mDevices;
    std::uint32_t mGeneration = 0;
    std::int32_t mNextFakeId = -2;
    bool mControllersStarted = false;
    int mListener = 0;
};

// The process-wide hub.
CInputDeviceHub& InputDevices();
// What the event pump calls with each SDL event.
void FeedInputEvent(const SDL_Event& event);

// The PC scan code of an SDL scancode (0 when the key has none).
std::uint32_t ScanCodeFromSDL(int sdlScancode);
// Scales an SDL axis value (-32768..32767, triggers 0..32767) to 0..99.
std::int32_t ScaleStickAxis(std::int16_t value);
}
