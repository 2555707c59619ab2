/*
 * Checks how device events become three words of action bits: held, pressed and released. Tests
 * feed keys through the hub or push events to a pad, and nothing shows until Frame() runs the
 * mapper's Update once and reads the words. Keyboard and controllers drive the same bits, so an
 * action can have several holders at once. Recording writes the changes of the held word to a
 * file, and playback puts that file in the place of live input until it ends.
 */
#include "input/DirectInputMapper.h"
#include "platform/base/ByteReader.h"

#include "tests/platform/InputEventSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

using namespace INPUT;
using namespace PLATFORM;

namespace
{
using TTTEST::Key;

struct MapperFixture : ::testing::Test
{
    // Declared before the mapper and therefore destroyed after it, because the mapper is given a
    // pointer to the hub.
    CInputDeviceHub hub;
    CDirectInputMapper mapper;
    void SetUp() override { mapper.Init(nullptr, nullptr, &hub); }
    void Press(SDL_Scancode c) { hub.Feed(Key(c, true)); }
    void Release(SDL_Scancode c) { hub.Feed(Key(c, false)); }
    struct SWords
    {
        // An action has the same bit in all three words.
        std::uint32_t held, pressed, released;
    };
    // Must run exactly once per simulated frame, since a further Update would end the pressed and
    // released bits. The mask ~0u asks for all actions, and the queries return the matching bits,
    // not just yes or no.
    SWords Frame()
    {
        mapper.Update();
        return {mapper.IsHeld(~0u), mapper.WasPressed(~0u), mapper.WasReleased(~0u)};
    }
};

// The process id keeps test runs that go on at the same time from sharing a file.
std::filesystem::path TempFile(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("tt_mapper_" + std::to_string(getpid()) + "_" + name);
}
}

TEST_F(MapperFixture, EveryKeyOfTheTableDrivesItsAction)
{
    // The digits are sampled at their ends: 1 is 0x4000, 9 lies eight doublings further at
    // 0x400000, and 0 comes after 9 at 0x800000.
    const struct
    {
        SDL_Scancode key;
        std::uint32_t bit;
    } cases[] = {
        {SDL_SCANCODE_LEFT, 0x1},       {SDL_SCANCODE_RIGHT, 0x2},     {SDL_SCANCODE_UP, 0x4},
        {SDL_SCANCODE_DOWN, 0x8},       {SDL_SCANCODE_SPACE, 0x10},    {SDL_SCANCODE_A, 0x20},
        {SDL_SCANCODE_Q, 0x40},         {SDL_SCANCODE_Z, 0x80},        {SDL_SCANCODE_KP_EQUALS, 0x800},
        {SDL_SCANCODE_MINUS, 0x1000},   {SDL_SCANCODE_RETURN, 0x2000}, {SDL_SCANCODE_1, 0x4000},
        {SDL_SCANCODE_9, 0x400000},     {SDL_SCANCODE_0, 0x800000},
    };
    for (const auto& c : cases)
    {
        Press(c.key);
        auto w = Frame();
        // Comparing the whole word also catches a key that drives a second action.
        EXPECT_EQ(w.held, c.bit) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(w.pressed, c.bit) << SDL_GetScancodeName(c.key);
        Release(c.key);
        w = Frame();
        EXPECT_EQ(w.held, 0u) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(w.released, c.bit) << SDL_GetScancodeName(c.key);
    }
    Press(SDL_SCANCODE_W); // not in the table
    EXPECT_EQ(Frame().held, 0u);
}

TEST_F(MapperFixture, HeldPressedReleasedAcrossFrames)
{
    Press(SDL_SCANCODE_SPACE);
    auto w = Frame();
    EXPECT_EQ(w.held, 0x10u);
    EXPECT_EQ(w.pressed, 0x10u);
    EXPECT_EQ(w.released, 0u);
    w = Frame();
    EXPECT_EQ(w.held, 0x10u);
    EXPECT_EQ(w.pressed, 0u) << "pressed lasts one frame";
    Release(SDL_SCANCODE_SPACE);
    w = Frame();
    EXPECT_EQ(w.held, 0u);
    EXPECT_EQ(w.released, 0x10u);

    // A tap within one frame is both a press and a release.
    Press(SDL_SCANCODE_A);
    Release(SDL_SCANCODE_A);
    // The held word is zero before and after this frame, so comparing held words would miss the
    // tap; the edges have to come from the events themselves.
    w = Frame();
    EXPECT_EQ(w.held, 0u);
    EXPECT_EQ(w.pressed, 0x20u);
    EXPECT_EQ(w.released, 0x20u);
}

TEST_F(MapperFixture, ButtonsFollowTheirEventValuesNotToggles)
{
    // A lost key-up: the next down keeps the key held, the next up ends it.
    Press(SDL_SCANCODE_UP);
    Frame();
    Press(SDL_SCANCODE_UP);
    // A mapper that toggled on each event would have let go here.
    EXPECT_EQ(Frame().held, 0x4u);
    Release(SDL_SCANCODE_UP);
    EXPECT_EQ(Frame().held, 0u);
    // A lost key-down: an up on a released key leaves it released.
    Release(SDL_SCANCODE_UP);
    auto w = Frame();
    EXPECT_EQ(w.held, 0u);
    EXPECT_EQ(w.pressed, 0u);

    // Keyboard and pad holding one action: held until both let go.
    auto pad = hub.AddDevice(EInputDeviceType::Gamepad, "Pad");
    // A new device is taken up during an update, and events from before that are dropped, so this
    // frame must come before the first push.
    Frame();
    Press(SDL_SCANCODE_UP);
    pad->Push({PAD_BUTTON_A, INPUT_BUTTON_DOWN});
    w = Frame();
    EXPECT_EQ(w.held, 0x4u);
    EXPECT_EQ(w.pressed, 0x4u);
    // The pad still holds 0x4, so letting go of the key changes neither word; the release is
    // reported only when the last holder lets go.
    Release(SDL_SCANCODE_UP);
    w = Frame();
    EXPECT_EQ(w.held, 0x4u);
    EXPECT_EQ(w.released, 0u);
    pad->Push({PAD_BUTTON_A, INPUT_BUTTON_UP});
    w = Frame();
    EXPECT_EQ(w.held, 0u);
    EXPECT_EQ(w.released, 0x4u);
}

TEST_F(MapperFixture, PauseMenuAndHelpCountEveryEventAsAPress)
{
    for (auto [key, bit] : {std::pair{SDL_SCANCODE_PAUSE, 0x200u}, std::pair{SDL_SCANCODE_ESCAPE, 0x400u},
                            std::pair{SDL_SCANCODE_F1, 0x100u}})
    {
        Press(key);
        auto w = Frame();
        EXPECT_EQ(w.pressed, bit);
        EXPECT_EQ(w.held, bit);
        // No event arrives in this frame, and the bit drops out although the key is still down.
        w = Frame();
        EXPECT_EQ(w.held, 0u) << "never held beyond its frame";
        EXPECT_EQ(w.pressed, 0u);
        Release(key);
        // The key-up is an event as well and gives a second press.
        EXPECT_EQ(Frame().pressed, bit);
    }
}

TEST_F(MapperFixture, ControllerStickAndButtons)
{
    auto pad = hub.AddDevice(EInputDeviceType::Gamepad, "Pad");
    Frame();
    // The steps run in order and each starts from the state the one before it left, so moving or
    // removing a row changes what later rows must expect.
    struct
    {
        std::uint32_t control;
        // For an axis this is a position: up to 24 is one side, 25 to 73 the middle, and 74
        // upwards the other side. For buttons and the trigger it is the down or up code.
        std::int32_t value;
        // The last two steps need no button-up: the bit of START lasts a single frame, so it is
        // gone from held when BACK is pushed, and without a release being reported.
        std::uint32_t held, pressed, released;
    } steps[] = {
        {PAD_AXIS_LEFT_X, 10, 0x1, 0x1, 0},
        {PAD_AXIS_LEFT_X, 50, 0, 0, 0x1},
        {PAD_AXIS_LEFT_X, 10, 0x1, 0x1, 0},
        {PAD_AXIS_LEFT_X, 90, 0x2, 0x2, 0x1}, // straight across releases the first side
        {PAD_AXIS_LEFT_X, 73, 0, 0, 0x2},     // 73 is still the middle
        {PAD_AXIS_LEFT_X, 74, 0x2, 0x2, 0},
        {PAD_AXIS_LEFT_X, 25, 0, 0, 0x2},     // 25 too
        {PAD_AXIS_LEFT_X, 24, 0x1, 0x1, 0},
        {PAD_AXIS_LEFT_X, 49, 0, 0, 0x1},
        {PAD_AXIS_LEFT_Y, 0, 0x1000, 0x1000, 0},
        {PAD_AXIS_LEFT_Y, 99, 0x800, 0x800, 0x1000},
        {PAD_AXIS_LEFT_Y, 49, 0, 0, 0x800},
        {PAD_BUTTON_A, INPUT_BUTTON_DOWN, 0x4, 0x4, 0},
        {PAD_BUTTON_A, INPUT_BUTTON_UP, 0, 0, 0x4},
        {PAD_TRIGGER_RIGHT, INPUT_BUTTON_DOWN, 0x4, 0x4, 0},
        {PAD_TRIGGER_RIGHT, INPUT_BUTTON_UP, 0, 0, 0x4},
        {PAD_BUTTON_B, INPUT_BUTTON_DOWN, 0x8, 0x8, 0},
        {PAD_BUTTON_B, INPUT_BUTTON_UP, 0, 0, 0x8},
        {PAD_BUTTON_X, INPUT_BUTTON_DOWN, 0x10, 0x10, 0},
        {PAD_BUTTON_X, INPUT_BUTTON_UP, 0, 0, 0x10},
        {PAD_BUTTON_RIGHT_SHOULDER, INPUT_BUTTON_DOWN, 0x20, 0x20, 0},
        {PAD_BUTTON_RIGHT_SHOULDER, INPUT_BUTTON_UP, 0, 0, 0x20},
        {PAD_BUTTON_LEFT_SHOULDER, INPUT_BUTTON_DOWN, 0x40, 0x40, 0},
        {PAD_BUTTON_LEFT_SHOULDER, INPUT_BUTTON_UP, 0, 0, 0x40},
        {PAD_BUTTON_START, INPUT_BUTTON_DOWN, 0x200, 0x200, 0},
        {PAD_BUTTON_BACK, INPUT_BUTTON_DOWN, 0x400, 0x400, 0},
    };
    int i = 0;
    for (const auto& s : steps)
    {
        // One event per frame ties each expected result to a single change.
        pad->Push({s.control, s.value});
        auto w = Frame();
        EXPECT_EQ(w.held, s.held) << "step " << i;
        EXPECT_EQ(w.pressed, s.pressed) << "step " << i;
        EXPECT_EQ(w.released, s.released) << "step " << i;
        ++i;
    }
}

// Keys typed while the keyboard is muted (the console has it) must neither
// act then nor turn up once it is unmuted; a controller is not muted.
TEST_F(MapperFixture, MutedKeyboardGivesNoActionsButTheControllerStillDoes)
{
    auto pad = hub.AddDevice(EInputDeviceType::Gamepad, "Pad");
    Frame();
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(Frame().held, 0x4u);

    // Muting takes effect in the next update, which also reports the release of the key that was
    // held.
    mapper.MuteKeyboard(true);
    auto w = Frame();
    EXPECT_EQ(w.held, 0u) << "a key held when the keyboard is muted is let go";
    EXPECT_EQ(w.released, 0x4u);
    Press(SDL_SCANCODE_SPACE);
    Press(SDL_SCANCODE_LEFT);
    Press(SDL_SCANCODE_PAUSE);
    pad->Push({PAD_BUTTON_B, INPUT_BUTTON_DOWN});
    w = Frame();
    // Left, space and even the pause key, which otherwise presses on every event, leave no bit;
    // 0x8 comes from the pad.
    EXPECT_EQ(w.held, 0x8u) << "only the controller's brake";
    EXPECT_EQ(w.pressed, 0x8u);

    mapper.MuteKeyboard(false);
    // The events typed while muted were used up then, not kept, so unmuting brings no late
    // presses. The pad's button is simply still held.
    w = Frame();
    EXPECT_EQ(w.held, 0x8u) << "keys typed while muted stay without effect";
    EXPECT_EQ(w.pressed, 0u);
    Press(SDL_SCANCODE_SPACE);
    // Space adds 0x10 to the pad's 0x8. The second key-down counts although no key-up came between
    // the two.
    EXPECT_EQ(Frame().held, 0x18u) << "the keyboard works again";
}

TEST_F(MapperFixture, DevicesAreLimitedNamedAndHotPlugged)
{
    // The keyboard is there without being added and takes the first of the four places.
    EXPECT_EQ(mapper.DeviceCount(), 1);
    EXPECT_EQ(mapper.DeviceName(0), "Keyboard");
    auto mouse = hub.AddDevice(EInputDeviceType::Mouse, "Mouse"); // not a kind the mapper takes
    auto p1 = hub.AddDevice(EInputDeviceType::Gamepad, std::string(40, 'n'));
    auto p2 = hub.AddDevice(EInputDeviceType::Joystick, "Stick");
    auto p3 = hub.AddDevice(EInputDeviceType::Gamepad, "Pad 3");
    auto p4 = hub.AddDevice(EInputDeviceType::Gamepad, "Pad 4");
    Frame();
    // Keyboard, long-named pad, stick and Pad 3 fill the four places; the mouse takes none and Pad
    // 4 has to wait.
    ASSERT_EQ(mapper.DeviceCount(), 4);
    // The name of 40 characters is cut to 35 and three dots, 38 in all.
    EXPECT_EQ(mapper.DeviceName(1), std::string(35, 'n') + "...");
    EXPECT_EQ(mapper.DeviceName(3), "Pad 3");
    p4->Push({PAD_BUTTON_A, INPUT_BUTTON_DOWN});
    EXPECT_EQ(Frame().held, 0u) << "a fifth device is not used";

    // Unplugging a pad that holds an action releases it; the others keep theirs.
    p1->Push({PAD_BUTTON_X, INPUT_BUTTON_DOWN});
    p3->Push({PAD_BUTTON_B, INPUT_BUTTON_DOWN});
    EXPECT_EQ(Frame().held, 0x18u);
    hub.RemoveDevice(p1);
    auto w = Frame();
    // Pad 4 moves up in this same frame, yet the button pushed while it was waiting does not add
    // 0x4.
    EXPECT_EQ(w.held, 0x8u);
    EXPECT_EQ(w.released, 0x10u);
    EXPECT_EQ(mapper.DeviceCount(), 4) << "the fifth moves up";
    p4->Push({PAD_BUTTON_A, INPUT_BUTTON_UP});
    EXPECT_EQ(Frame().held, 0x8u) << "events from before it was taken are dropped";
}

TEST_F(MapperFixture, ReadsAtMostTenEventsPerDeviceAndFrame)
{
    // Six taps make 12 events and space is the 13th. The first frame reads ten, which is five
    // taps; the second reads the last tap and space, so the limit delays events but loses none.
    for (int i = 0; i < 6; ++i)
    {
        Press(SDL_SCANCODE_A);
        Release(SDL_SCANCODE_A);
    }
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(Frame().held, 0u);
    EXPECT_EQ(Frame().held, 0x10u);
}

TEST_F(MapperFixture, DeactivateStopsAndClears)
{
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(Frame().held, 0x4u);
    mapper.Deactivate();
    // The held word is cleared by the call itself, with no update in between.
    EXPECT_EQ(mapper.IsHeld(~0u), 0u);
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(Frame().held, 0u);
    mapper.Activate();
    Press(SDL_SCANCODE_Z);
    // Only the new key counts: neither the one held before nor the one pressed while inactive
    // comes back.
    EXPECT_EQ(Frame().held, 0x80u);
}

TEST_F(MapperFixture, RecordingPlaysBackFrameForFrame)
{
    const auto file = TempFile("rec.bin");
    ASSERT_TRUE(mapper.StartRecording(file.string()));
    // Held words over eight frames, the last change in the last frame.
    const std::vector<std::vector<std::pair<SDL_Scancode, bool>>> script = {
        {{SDL_SCANCODE_UP, true}}, {}, {{SDL_SCANCODE_LEFT, true}}, {{SDL_SCANCODE_LEFT, false}}, {}, {},
        {{SDL_SCANCODE_SPACE, true}}, {{SDL_SCANCODE_UP, false}},
    };
    std::vector<std::uint32_t> recorded;
    for (const auto& frame : script)
    {
        for (auto [k, down] : frame)
            hub.Feed(Key(k, down));
        // The held words run 0x4, 0x4, 0x5, 0x4, 0x4, 0x4, 0x14, 0x10, which makes five changes
        // counting the first.
        recorded.push_back(Frame().held);
    }
    mapper.StopRecording();
    EXPECT_FALSE(mapper.IsRecording());
    // The script leaves space down. It is let go after the recording ended, so that it cannot mix
    // with the live input checked at the end.
    Release(SDL_SCANCODE_SPACE);
    Frame();

    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 6u * 8u) << "five changes and the end record";
    CByteReader r(bytes.data(), bytes.size());
    // A record is a frame number counted from 1 and the held word from that frame on, both 32-bit
    // little-endian.
    EXPECT_EQ(r.U32LE(), 1u);
    EXPECT_EQ(r.U32LE(), 0x4u);
    // The end record follows five records of eight bytes.
    r.Seek(40);
    EXPECT_EQ(r.U32LE(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32LE(), 0xFFFFFFFFu);

    ASSERT_TRUE(mapper.StartPlayback(file.string()));
    Press(SDL_SCANCODE_Z); // live input is ignored while playing back
    std::vector<std::uint32_t> played;
    std::uint32_t previous = 0;
    for (size_t i = 0; i < script.size(); ++i)
    {
        auto w = Frame();
        played.push_back(w.held);
        // In playback the pressed bits are those new in the held word: going from 0x4 to 0x5
        // presses only 0x1.
        EXPECT_EQ(w.pressed, w.held & ~previous) << "frame " << i;
        previous = w.held;
    }
    EXPECT_EQ(played, recorded);
    // The last change falls in the last frame, and the end record behind it is acted on in that
    // same frame.
    EXPECT_FALSE(mapper.IsPlayingBack()) << "the end record stops playback";
    // Z went down before the first played frame and was not released, so it shows as soon as live
    // input takes over.
    EXPECT_EQ(Frame().held, 0x80u) << "live input again";
    std::filesystem::remove(file);
}

TEST_F(MapperFixture, PlaybackOfDamagedOrMissingFiles)
{
    EXPECT_FALSE(mapper.StartPlayback(TempFile("missing.bin").string()));
    EXPECT_FALSE(mapper.IsPlayingBack());
    // Recording does not create a missing folder; it fails and stays off.
    EXPECT_FALSE(mapper.StartRecording((std::filesystem::temp_directory_path() / "no_such_dir" / "x").string()));
    EXPECT_FALSE(mapper.IsRecording());

    // Cut short after two records and half a third: both words apply, then
    // playback ends.
    const auto file = TempFile("cut.bin");
    {
        std::vector<std::uint8_t> bytes;
        CByteWriter w(bytes);
        // The records say 0x10 from frame 2 and 0x30 from frame 3; the third has its frame number,
        // 5, but no word.
        w.U32LE(2);
        w.U32LE(0x10);
        w.U32LE(1);
        w.U32LE(0x30);
        w.U32LE(5);
        // Five words of four bytes are 20. The temporary stream closes at the end of the
        // statement, so the file is complete before playback opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 20);
    }
    ASSERT_TRUE(mapper.StartPlayback(file.string()));
    // No record applies to frame 1 yet, so nothing is held.
    EXPECT_EQ(Frame().held, 0u);
    EXPECT_EQ(Frame().held, 0x10u);
    auto w = Frame();
    EXPECT_EQ(w.held, 0x30u);
    EXPECT_EQ(w.pressed, 0x20u);
    // Playback ends in frame 3, when the next record turns out to be incomplete, and does not wait
    // for frame 5.
    EXPECT_FALSE(mapper.IsPlayingBack());
    EXPECT_EQ(Frame().held, 0u);
    std::filesystem::remove(file);
}
