/*
 * Sorts SDL events into small buffers, one per device, that a reader empties with Read. Start
 * registers Feed as a listener on the event pump; Feed turns a key, button, stick or trigger event
 * into a control number and value and pushes it to the device concerned. The keyboard stays at the
 * front of the list, and controllers come and go behind it as SDL reports them. Each such change
 * raises the generation count, which tells a reader to fetch the list again. Nothing here takes a
 * lock, so feeding and reading must not run at the same time on different threads.
 */
#include "platform/InputDevices.h"

#include "platform/MessageQueue.h"

#include <SDL.h>

#include <algorithm>

namespace PLATFORM
{
namespace
{
// The type test is needed because control numbers overlap: PAD_AXIS_LEFT_Y is 1, and so is the
// scan code of Escape. Without it, Push would merge Escape down and Escape up into the up event
// alone.
bool IsAxis(std::uint32_t control, EInputDeviceType type)
{
    return type != EInputDeviceType::Keyboard && (control == PAD_AXIS_LEFT_X || control == PAD_AXIS_LEFT_Y);
}

// SDL controller buttons in the order of EPadControl's buttons.
int PadButton(int sdlButton)
{
    // Buttons outside these eight give -1, which Feed drops before it casts the number to
    // unsigned.
    switch (sdlButton)
    {
    case SDL_CONTROLLER_BUTTON_A: return PAD_BUTTON_A;
    case SDL_CONTROLLER_BUTTON_B: return PAD_BUTTON_B;
    case SDL_CONTROLLER_BUTTON_X: return PAD_BUTTON_X;
    case SDL_CONTROLLER_BUTTON_Y: return PAD_BUTTON_Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PAD_BUTTON_BACK;
    case SDL_CONTROLLER_BUTTON_START: return PAD_BUTTON_START;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PAD_BUTTON_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PAD_BUTTON_RIGHT_SHOULDER;
    default: return -1;
    }
}
}

void CInputDevice::Push(const SInputEvent& event)
{
    // Only the newest event is compared, so the order against other controls is kept. X=10 then
    // X=60 leaves one event with 60; X=10, A down, X=60 leaves all three.
    if (IsAxis(event.control, mType) && !mEvents.empty() && mEvents.back().control == event.control)
    {
        mEvents.back().value = event.value;
        return;
    }
    // Making room before the append keeps the buffer at 32 events or fewer, and the latest state
    // is the part that survives.
    if (mEvents.size() >= BufferSize)
        mEvents.pop_front();
    mEvents.push_back(event);
}

int CInputDevice::Read(SInputEvent* out, int max)
{
    // The caller provides room for max events. With max zero or negative nothing is written and
    // the buffer stays as it is; what does not fit waits for the next call.
    int n = 0;
    while (n < max && !mEvents.empty())
    {
        out[n++] = mEvents.front();
        mEvents.pop_front();
    }
    return n;
}

CInputDeviceHub::CInputDeviceHub()
{
    // The keyboard must be the first entry and stay there, since Keyboard() returns the front
    // without a check. Its id -1 cannot clash with SDL instance ids, which are not negative, or
    // with AddDevice, which starts at -2.
    mDevices.push_back(std::make_shared<CInputDevice>(EInputDeviceType::Keyboard, "Keyboard", -1));
}

CInputDeviceHub::~CInputDeviceHub()
{
    // The listener holds a raw `this`, so it has to go before the hub does.
    if (mListener != 0)
        RemoveEventListener(mListener);
    // The hub may outlive SDL (it is a static); then SDL has closed the pads.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
        return;
    // Pads are closed while the controller subsystem still runs; the subsystem is given up
    // afterwards.
    for (auto& d : mDevices)
        if (d->mController)
        {
            SDL_GameControllerClose(d->mController);
            d->mController = nullptr;
        }
    // SDL counts subsystem starts, so this gives back just the one that Start made.
    if (mControllersStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void CInputDeviceHub::Start()
{
    // Listener ids begin at 1, so 0 can mean that none is registered yet. The test keeps repeated
    // calls from adding a second listener, which would double every event.
    if (mListener == 0)
        mListener = AddEventListener([this](const SDL_Event& event) { Feed(event); });
    // Until SDL's event subsystem runs this returns early, and a later call tries again. A failed
    // start leaves the flag false, so that is retried too.
    if (mControllersStarted || SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    // Controllers attached now arrive as device-added events at the next pump.
    mControllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void CInputDeviceHub::Feed(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // Auto-repeat is dropped, so a held key gives one down event and one up event.
        if (event.key.repeat)
            return;
        const std::uint32_t code = ScanCodeFromSDL(event.key.keysym.scancode);
        // Keys that have no PC scan code are ignored.
        if (code != 0)
            Keyboard()->Push({code, event.type == SDL_KEYDOWN ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP});
        return;
    }
    // SDL fills `which` differently here: an added event carries a device index, while removed,
    // button and axis events carry the instance id.
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(event.cdevice.which);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        const int control = PadButton(event.cbutton.button);
        if (control < 0)
            return;
        // The mController test passes over the keyboard and devices made by AddDevice, which have
        // no SDL controller behind them.
        for (auto& d : mDevices)
            if (d->mController && d->mInstanceId == event.cbutton.which)
                d->Push({static_cast<std::uint32_t>(control),
                         event.type == SDL_CONTROLLERBUTTONDOWN ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP});
        return;
    }
    case SDL_CONTROLLERAXISMOTION:
    {
        for (auto& d : mDevices)
        {
            if (!d->mController || d->mInstanceId != event.caxis.which)
                continue;
            switch (event.caxis.axis)
            {
            // Stick motion can arrive in long runs; Push folds these into the latest position.
            case SDL_CONTROLLER_AXIS_LEFTX:
                d->Push({PAD_AXIS_LEFT_X, ScaleStickAxis(event.caxis.value)});
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                d->Push({PAD_AXIS_LEFT_Y, ScaleStickAxis(event.caxis.value)});
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            {
                const int t = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
                // Two thresholds stop a trigger resting near one level from flickering. At 17000
                // it goes down, at 10000 it is still down, at 8000 it goes up, and at 12000 it
                // stays up.
                const bool down = d->mTriggerDown[t] ? event.caxis.value >= 8192 : event.caxis.value > 16384;
                // Only a change of state makes an event, so a slow pull through many values gives
                // a single down.
                if (down != d->mTriggerDown[t])
                {
                    d->mTriggerDown[t] = down;
                    d->Push({t == 0 ? PAD_TRIGGER_LEFT : PAD_TRIGGER_RIGHT,
                             down ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP});
                }
                break;
            }
            // Other axes, such as the right stick, are ignored.
            default: break;
            }
        }
        return;
    }
    default: return;
    }
}

void CInputDeviceHub::OpenController(int deviceIndex)
{
    // Joysticks for which SDL has no controller mapping are left out.
    if (!SDL_IsGameController(deviceIndex))
        return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (auto& d : mDevices)
        if (d->mController && d->mInstanceId == id)
            return; // already open (SDL reports attached pads once more at start)
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    // A pad that cannot be opened leaves the list and the generation unchanged.
    if (!pad)
        return;
    // SDL may return null here, and a std::string must not be built from null, hence the fallback
    // name below.
    const char* name = SDL_GameControllerName(pad);
    auto device = std::make_shared<CInputDevice>(EInputDeviceType::Gamepad, name ? name : "Game controller",
                                                 SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
    device->mController = pad;
    mDevices.push_back(device);
    ++mGeneration;
}

void CInputDeviceHub::CloseController(std::int32_t instanceId)
{
    // An id that was never opened, such as that of a plain joystick, finds nothing and is ignored.
    auto it = std::find_if(mDevices.begin(), mDevices.end(), [instanceId](const auto& d) {
        return d->mController && d->mInstanceId == instanceId;
    });
    if (it != mDevices.end())
        Detach(it);
}

// A reader may still share ownership of the device: it then sees Connected() turn false and can
// read the events left in the buffer. Devices from AddDevice have no controller to close.
void CInputDeviceHub::Detach(std::vector<std::shared_ptr<CInputDevice>>::iterator it)
{
    if ((*it)->mController)
    {
        SDL_GameControllerClose((*it)->mController);
        (*it)->mController = nullptr;
    }
    (*it)->mConnected = false;
    // Erasing invalidates `it`, so the device's own fields are changed first.
    mDevices.erase(it);
    ++mGeneration;
}

std::shared_ptr<CInputDevice> CInputDeviceHub::AddDevice(EInputDeviceType type, const std::string& name)
{
    // Counts downwards: the first such device gets -2, the next -3, clear of the keyboard's -1 and
    // of SDL's ids.
    auto device = std::make_shared<CInputDevice>(type, name, mNextFakeId--);
    mDevices.push_back(device);
    ++mGeneration;
    return device;
}

void CInputDeviceHub::RemoveDevice(const std::shared_ptr<CInputDevice>& device)
{
    // The search starts behind the keyboard, so that can never be removed. A null or unknown
    // device is not found and changes nothing.
    auto it = std::find(mDevices.begin() + 1, mDevices.end(), device);
    if (it != mDevices.end())
        Detach(it);
}

CInputDeviceHub& InputDevices()
{
    // Built on first use and destroyed at program exit, possibly after SDL has shut down, which
    // the destructor allows for.
    static CInputDeviceHub hub;
    return hub;
}

void FeedInputEvent(const SDL_Event& event)
{
    // Reaches the same hub as the listener that Start adds; an event sent by both routes would be
    // pushed twice.
    InputDevices().Feed(event);
}

std::int32_t ScaleStickAxis(std::int16_t value)
{
    // Shifts the range to 0..65535 and multiplies before dividing, since dividing first would
    // round nearly everything to 0. -32768 gives 0, 0 gives 3244032 / 65535 = 49, and 32767 gives
    // 99. The largest product, 6487965, fits in 32 bits.
    return (static_cast<std::int32_t>(value) + 32768) * INPUT_AXIS_MAX / 65535;
}

std::uint32_t ScanCodeFromSDL(int sdlScancode)
{
    // SDL names keys by USB usage; the mapper's key table uses PC scan codes.
    struct SPair
    {
        int sdl;
        std::uint8_t code;
    };
    // Extended keys carry the base code plus 0x80: Return is 0x1C and keypad Enter 0x9C. No entry
    // uses code 0, which leaves 0 free to mean that the key is not listed.
    static const SPair table[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
        {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
        {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
        {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
        {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
        {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
        {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
        {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
        {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
        {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
        {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
        {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_APPLICATION, 0xDD},
    };
    for (const SPair& p : table)
        if (p.sdl == sdlScancode)
            return p.code;
    return 0;
}
}
