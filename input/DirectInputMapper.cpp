/*
 * Turns queued device events into words of action bits, one Update at a time. Init picks a hub and
 * enumerates its devices; each device keeps its own control-to-bit map and its own down state, and
 * the held word is the OR of them. Update feeds the events through ApplyEvent, which gathers the
 * press and release edges. During playback it then replaces the words with those from the file,
 * and while recording it writes the resulting held word whenever it changes. Playback and
 * recording count calls of Update rather than time, and Init must come before the first Update.
 */
#include "input/DirectInputMapper.h"

#include "platform/base/ByteReader.h"
#include "platform/base/DataPath.h"

#include <vector>

namespace INPUT
{
namespace
{
constexpr std::uint32_t AppFixed = 0x10;
// The upper 24 bits mark a keyboard semantic; the low byte is the control number that the
// keyboard's events carry.
constexpr std::uint32_t KeyboardSemantic = 0x81000400;
// A record with this value in both words ends a recording.
constexpr std::uint32_t EndRecord = 0xFFFFFFFFu;

// Bit pairs of the two axes: low end, high end.
constexpr std::uint32_t LateralLow = 0x1, LateralHigh = 0x2;
// These are the bits of the Up and Down Options Selection keys, and the lateral pair are those of
// Move left and Move right, so a stick and the arrow actions look alike to whoever reads the
// words.
constexpr std::uint32_t MoveLow = 0x1000, MoveHigh = 0x800;

constexpr std::int32_t AxisRange = PLATFORM::INPUT_AXIS_MAX - PLATFORM::INPUT_AXIS_MIN;
// Integer division gives a half of 49 and a quarter of 24: 49 - 24 = 25 and 24 + 49 = 73. Values
// from 25 to 73 inclusive count as centred.
constexpr std::int32_t AxisLowBelow = AxisRange / 2 - AxisRange / 4;  // 25
constexpr std::int32_t AxisHighAbove = AxisRange / 4 + AxisRange / 2; // 73

// Which controls of a game controller carry each controller semantic.
struct SPadSemantic
{
    std::uint32_t semantic;
    PLATFORM::EPadControl controls[2];
    int count;
};
// A row with two controls lets either of them trigger the action; count says how many entries of
// controls are valid.
const SPadSemantic PadSemantics[] = {
    {0x22008201, {PLATFORM::PAD_AXIS_LEFT_X}, 1},
    {0x22010202, {PLATFORM::PAD_AXIS_LEFT_Y}, 1},
    {0x22000403, {PLATFORM::PAD_BUTTON_A, PLATFORM::PAD_TRIGGER_RIGHT}, 2},
    {0x22000402, {PLATFORM::PAD_BUTTON_B, PLATFORM::PAD_TRIGGER_LEFT}, 2},
    {0x22000401, {PLATFORM::PAD_BUTTON_X}, 1},
    {0x22000404, {PLATFORM::PAD_BUTTON_RIGHT_SHOULDER}, 1},
    {0x2207C4E0, {PLATFORM::PAD_BUTTON_LEFT_SHOULDER}, 1},
    {0x220044FC, {PLATFORM::PAD_BUTTON_START}, 1},
    {0x220004FD, {PLATFORM::PAD_BUTTON_BACK}, 1},
};
}

// Several rows may share a bit, which is how a key and a controller button lead to the same
// action. BuildActionMap walks the rows in order, so if two rows name the same control the later
// one wins.
const SAction gActions[ActionCount] = {
    {0x7F000001, 0x22008201, 0, "Move left/right"},
    {0x7F000002, 0x22010202, 0, "Aim up or down"},
    {0x4, 0x22000403, 0, "Accelerate"},
    {0x8, 0x22000402, 0, "Brake"},
    {0x10, 0x22000401, 0, "Fire Paint"},
    {0x20, 0x22000404, 0, "Next Nozzle"},
    {0x40, 0x2207C4E0, 0, "Previous Nozzle"},
    {0x200, 0x220044FC, AppFixed, "Pause game"},
    {0x400, 0x220004FD, AppFixed, "Display menu"},
    {0x800, 0x8100048D, 0, "Up Options Selection"},
    {0x1000, 0x8100040C, 0, "Down Options Selection"},
    {0x1, 0x810004CB, 0, "Move left"},
    {0x2, 0x810004CD, 0, "Move right"},
    {0x4, 0x810004C8, 0, "Accelerate"},
    {0x8, 0x810004D0, 0, "Brake"},
    {0x10, 0x81000439, 0, "Fire Paint"},
    {0x20, 0x8100041E, 0, "Next Nozzle"},
    {0x40, 0x81000410, 0, "Previous Nozzle"},
    {0x80, 0x8100042C, 0, "Squirt Paint"},
    {0x2000, 0x8100041C, 0, "Enter Menu Selection"},
    {0x100, 0x8100043B, AppFixed, "Controls Information"},
    {0x200, 0x810004C5, AppFixed, "Pause game"},
    {0x400, 0x81000401, AppFixed, "Display menu"},
    {0x4000, 0x81000402, AppFixed, "Debug 1"},
    {0x8000, 0x81000403, AppFixed, "Debug 2"},
    {0x10000, 0x81000404, AppFixed, "Debug 3"},
    {0x20000, 0x81000405, AppFixed, "Debug 4"},
    {0x40000, 0x81000406, AppFixed, "Debug 5"},
    {0x80000, 0x81000407, AppFixed, "Debug 6"},
    {0x100000, 0x81000408, AppFixed, "Debug 7"},
    {0x200000, 0x81000409, AppFixed, "Debug 8"},
    {0x400000, 0x8100040A, AppFixed, "Debug 9"},
    {0x800000, 0x8100040B, AppFixed, "Debug 0"},
};

CDirectInputMapper* CDirectInputMapper::Instance = nullptr;

CDirectInputMapper::~CDirectInputMapper()
{
    // Stopping first lets an open recording still receive its end record.
    StopRecording();
    StopPlayback();
    ForgetDevices();
    if (Instance == this)
        Instance = nullptr;
}

// Because the bits are ORed, an action with two controls stays held until both are up: with A and
// the right trigger both down, letting go of A leaves 0x4 set.
std::uint32_t CDirectInputMapper::SDeviceState::Held() const
{
    std::uint32_t held = axisBits;
    for (const auto& [control, isDown] : down)
        if (isDown)
        {
            auto it = actionMap.find(control);
            if (it != actionMap.end())
                held |= it->second;
        }
    return held;
}

void CDirectInputMapper::Init(void* /*instance*/, void* /*window*/, PLATFORM::CInputDeviceHub* hub)
{
    Instance = this;
    mDevicesEnabled = true;
    mActive = true;
    mDeviceCount = 0;
    StopPlayback();
    StopRecording();
    // The hub is kept as a plain pointer and must outlive its use here. Only the process-wide hub
    // is started; a hub passed in is used as it is.
    mHub = hub ? hub : &PLATFORM::InputDevices();
    if (!hub)
        mHub->Start();
    EnumerateDevices();
    mHeld = mPressed = mReleased = 0;
}

// Example for a key: 0x810004CB masked with 0xFFFFFF00 equals KeyboardSemantic, so control 0xCB
// maps to bit 0x1. Controller semantics go through PadSemantics instead. Returns false when no
// action fits the device, and EnumerateDevices then leaves it out.
bool CDirectInputMapper::BuildActionMap(SDeviceState& state)
{
    state.actionMap.clear();
    const PLATFORM::EInputDeviceType type = state.device->Type();
    for (const SAction& a : gActions)
    {
        if (type == PLATFORM::EInputDeviceType::Keyboard)
        {
            if ((a.semantic & 0xFFFFFF00u) == KeyboardSemantic)
                state.actionMap[a.semantic & 0xFFu] = a.bit;
            continue;
        }
        for (const SPadSemantic& p : PadSemantics)
            if (p.semantic == a.semantic)
                for (int i = 0; i < p.count; ++i)
                    state.actionMap[p.controls[i]] = a.bit;
    }
    return !state.actionMap.empty();
}

void CDirectInputMapper::EnumerateDevices()
{
    // The new list is built apart from mDevices, because the old entries are still searched and
    // moved from while it grows.
    SDeviceState kept[MaxDevices];
    int count = 0;
    for (const auto& device : mHub->Devices())
    {
        if (count >= MaxDevices)
            break;
        const auto type = device->Type();
        if (type != PLATFORM::EInputDeviceType::Keyboard && type != PLATFORM::EInputDeviceType::Joystick &&
            type != PLATFORM::EInputDeviceType::Gamepad)
            continue;
        // A device that stays keeps its state; only new ones start released.
        SDeviceState* previous = nullptr;
        for (int i = 0; i < mDeviceCount; ++i)
            if (mDevices[i].device == device)
                previous = &mDevices[i];
        SDeviceState state;
        if (previous)
        {
            state = std::move(*previous);
        }
        else
        {
            state.device = device;
            state.name = device->Name();
            if (state.name.size() > MaxNameLength)
                state.name = state.name.substr(0, MaxNameLength) + "...";
            if (!BuildActionMap(state))
                continue;
            // Events queued before the device was taken on must not act as fresh input.
            device->Flush();
        }
        kept[count++] = std::move(state);
    }
    for (int i = 0; i < MaxDevices; ++i)
        mDevices[i] = i < count ? std::move(kept[i]) : SDeviceState{};
    mDeviceCount = count;
    // Update compares this with the hub's generation and enumerates again only when they differ.
    mHubGeneration = mHub->Generation();
}

void CDirectInputMapper::ConfigureDevices()
{
    if (!mHub)
        return;
    // With the old states gone, EnumerateDevices finds no previous entry, so each device gets a
    // new map and starts released and flushed.
    ForgetDevices();
    EnumerateDevices();
}

void CDirectInputMapper::ForgetDevices()
{
    for (SDeviceState& d : mDevices)
        d = SDeviceState{};
    mDeviceCount = 0;
}

std::uint32_t CDirectInputMapper::LiveHeld() const
{
    std::uint32_t held = 0;
    for (int i = 0; i < mDeviceCount; ++i)
        held |= mDevices[i].Held();
    return held;
}

// Edges come from the held word of all devices before and after the event. If a key already holds
// 0x4, pressing the controller's button for it changes nothing and reports no press. A press and
// release within one update set both mPressed and mReleased, though mHeld never shows the bit.
void CDirectInputMapper::ApplyEvent(SDeviceState& state, const PLATFORM::SInputEvent& event,
                                    std::uint32_t& frameOnly)
{
    auto it = state.actionMap.find(event.control);
    if (it == state.actionMap.end() || it->second == 0)
        return;
    const std::uint32_t bit = it->second;
    const std::uint32_t before = LiveHeld();
    // Compared as whole values, since the axis codes share their low bits with ordinary actions.
    if (bit == ACTION_AXIS_LATERAL || bit == ACTION_AXIS_MOVE)
    {
        const std::uint32_t low = bit == ACTION_AXIS_LATERAL ? LateralLow : MoveLow;
        const std::uint32_t high = bit == ACTION_AXIS_LATERAL ? LateralHigh : MoveHigh;
        // The axis is in one zone at a time: reaching one end releases the other.
        state.axisBits &= ~(low | high);
        // Example for the lateral axis: a value of 10 sets 0x1, 50 sets neither, 80 sets 0x2. A
        // jump from 10 to 80 therefore reports 0x1 released and 0x2 pressed in one event.
        if (event.value < AxisLowBelow)
            state.axisBits |= low;
        else if (event.value > AxisHighAbove)
            state.axisBits |= high;
    }
    else if (bit & ACTION_PRESS_ONLY)
    {
        // Every event of these actions is a press of its own; they are held
        // for the update in which they arrive only.
        frameOnly |= bit;
        mPressed |= bit;
        return;
    }
    else
    {
        // The event's own up/down value sets the control, so a lost event
        // cannot leave it inverted.
        state.down[event.control] = event.value != PLATFORM::INPUT_BUTTON_UP;
    }
    const std::uint32_t after = LiveHeld();
    mPressed |= after & ~before;
    mReleased |= before & ~after;
}

// Reports as released only those bits that no other device still holds.
void CDirectInputMapper::ReleaseAll(SDeviceState& state)
{
    const std::uint32_t before = LiveHeld();
    state.down.clear();
    state.axisBits = 0;
    mReleased |= before & ~LiveHeld();
}

void CDirectInputMapper::Update()
{
    if (!mActive)
        return;
    // Counts this update too, so a change in the third update after StartRecording is stored with
    // 3, the count at which PlaybackStep applies it.
    ++mFramesSinceRecord;
    const std::uint32_t previousHeld = mHeld;
    mPressed = mReleased = 0;

    std::uint32_t frameOnly = 0;
    if (mHub && mDevicesEnabled)
    {
        if (mHub == &PLATFORM::InputDevices())
            mHub->Start(); // SDL may have come up after Init
        if (mHub->Generation() != mHubGeneration)
        {
            // A device that disappears sends no release events, so the bits lost with it are found
            // by comparing the words around the enumeration.
            const std::uint32_t before = LiveHeld();
            EnumerateDevices();
            const std::uint32_t after = LiveHeld();
            mReleased |= before & ~after;
        }
        PLATFORM::SInputEvent events[EventsPerUpdate];
        for (int i = 0; i < mDeviceCount; ++i)
        {
            SDeviceState& state = mDevices[i];
            const int n = state.device->Read(events, EventsPerUpdate);
            if (mKeyboardMuted && state.device->Type() == PLATFORM::EInputDeviceType::Keyboard)
            {
                ReleaseAll(state);
                continue;
            }
            for (int e = 0; e < n; ++e)
                ApplyEvent(state, events[e], frameOnly);
        }
    }
    const std::uint32_t liveHeld = LiveHeld() | frameOnly;
    const std::uint32_t livePressed = mPressed;

    mHeld = liveHeld;
    if (mPlayingBack)
    {
        PlaybackStep();
        // Only Debug 9 comes from the live devices here; the other edges are derived from the
        // previous held word. With 0x4 held before and 0x14 from the file, 0x10 is pressed and
        // nothing is released.
        mHeld = (mPlaybackHeld & ~ACTION_DEBUG_9) | (liveHeld & ACTION_DEBUG_9);
        mPressed = (mHeld & ~previousHeld & ~ACTION_DEBUG_9) | (livePressed & ACTION_DEBUG_9);
        mReleased = previousHeld & ~mHeld & ~ACTION_DEBUG_9;
    }

    if (mRecording && mHeld != previousHeld)
    {
        WriteRecord(mFramesSinceRecord, mHeld);
        mFramesSinceRecord = 0;
    }
}

void CDirectInputMapper::Activate()
{
    // Flushes only on the change from inactive to active; a repeated call must not drop events
    // waiting for the next Update.
    if (!mActive)
        for (int i = 0; i < mDeviceCount; ++i)
            mDevices[i].device->Flush();
    mActive = true;
}

void CDirectInputMapper::Deactivate()
{
    mActive = false;
    mHeld = mPressed = 0;
    // Flushing may discard the release events of keys that are down, so their state is cleared as
    // well; otherwise they would stay held after Activate.
    for (int i = 0; i < mDeviceCount; ++i)
    {
        mDevices[i].down.clear();
        mDevices[i].axisBits = 0;
        mDevices[i].device->Flush();
    }
}

bool CDirectInputMapper::StartRecording(const std::string& file)
{
    StopRecording();
    mRecordFile.open(PLATFORM::ResolveDataPath(file), std::ios::binary | std::ios::trunc);
    mRecording = mRecordFile.is_open() && mRecordFile.good();
    if (!mRecording)
        mRecordFile = std::ofstream();
    mFramesSinceRecord = 0;
    return mRecording;
}

void CDirectInputMapper::StopRecording()
{
    if (mRecordFile.is_open())
    {
        if (mRecordFile.good())
            WriteRecord(EndRecord, EndRecord);
        mRecordFile.close();
    }
    mRecordFile = std::ofstream();
    mRecording = false;
    mFramesSinceRecord = 0;
}

// Eight bytes, both words little-endian: 3 updates and 0x4 become 03 00 00 00 04 00 00 00. A
// failed write ends the recording without an end record; ReadRecord then stops at the end of the
// file.
void CDirectInputMapper::WriteRecord(std::uint32_t frames, std::uint32_t held)
{
    std::vector<std::uint8_t> bytes;
    PLATFORM::CByteWriter w(bytes);
    w.U32LE(frames);
    w.U32LE(held);
    mRecordFile.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!mRecordFile.good())
    {
        mRecordFile.close();
        mRecordFile = std::ofstream();
        mRecording = false;
    }
}

bool CDirectInputMapper::StartPlayback(const std::string& file)
{
    StopPlayback();
    mPlaybackFile.open(PLATFORM::ResolveDataPath(file), std::ios::binary);
    if (!mPlaybackFile.is_open())
    {
        mPlaybackFile = std::ifstream();
        return false;
    }
    mPlaybackHeld = 0;
    std::uint32_t frames = 0, held = 0;
    // The first record is read ahead, so an empty file or one with only the end record fails here.
    // Nothing is held until its count runs out.
    if (!ReadRecord(frames, held))
    {
        StopPlayback();
        return false;
    }
    mPlayingBack = true;
    mPlaybackCountdown = frames;
    mNextHeld = held;
    return true;
}

void CDirectInputMapper::StopPlayback()
{
    // mPlaybackHeld is left alone, because PlaybackStep can call this in the middle of an Update
    // that still needs the last word.
    if (mPlayingBack)
    {
        mHeld &= ACTION_DEBUG_9;
        mPressed &= ACTION_DEBUG_9;
    }
    mPlayingBack = false;
    mPlaybackCountdown = 0;
    mNextHeld = 0;
    mPlaybackFile.close();
    mPlaybackFile = std::ifstream();
}

bool CDirectInputMapper::ReadRecord(std::uint32_t& frames, std::uint32_t& held)
{
    std::uint8_t bytes[8];
    if (!mPlaybackFile.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        return false;
    PLATFORM::CByteReader r(bytes, sizeof bytes);
    frames = r.U32LE();
    held = r.U32LE();
    // Both words must match, so a single word of all ones is still data. An incomplete record also
    // ends playback.
    return !(frames == EndRecord && held == EndRecord);
}

void CDirectInputMapper::PlaybackStep()
{
    // A record says: this many updates after the previous one, the held word
    // became this. The word applies in the update where its count runs out,
    // the last one included, before playback ends.
    if (mPlaybackCountdown > 0)
        --mPlaybackCountdown;
    // A loop, because a count of 0 applies in the same update as the record before it, and the
    // later word wins. Example: records (3, 0x4) and (2, 0) hold 0x4 in updates 3 and 4 and drop
    // it in update 5.
    while (mPlayingBack && mPlaybackCountdown == 0)
    {
        mPlaybackHeld = mNextHeld;
        std::uint32_t frames = 0, held = 0;
        if (!ReadRecord(frames, held))
        {
            // Update takes the words from mPlaybackHeld after this step.
            StopPlayback();
            return;
        }
        mPlaybackCountdown = frames;
        mNextHeld = held;
    }
}
}
