/*
 * Checks the input device hub, which turns SDL events into small control and value records that
 * wait in a buffer per device until they are read. Events reach the hub either directly through
 * Feed or, once it is started, through the window message pump. Reading empties a device's buffer,
 * so each batch can be checked only once.
 */
#include "platform/InputDevices.h"
#include "platform/MessageQueue.h"

#include "tests/platform/InputEventSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace PLATFORM;

using TTTEST::Key;

TEST(InputDevices, KeyEventsBecomeScanCodesAndRepeatsAreDropped)
{
    CInputDeviceHub hub;
    ASSERT_EQ(hub.Devices().size(), 1u);
    EXPECT_EQ(hub.Keyboard()->Type(), EInputDeviceType::Keyboard);
    hub.Feed(Key(SDL_SCANCODE_LEFT, true));
    hub.Feed(Key(SDL_SCANCODE_LEFT, true, true));
    hub.Feed(Key(SDL_SCANCODE_SPACE, true));
    hub.Feed(Key(SDL_SCANCODE_LEFT, false));
    hub.Feed(Key(SDL_SCANCODE_INTERNATIONAL1, true)); // a key the table lacks
    SInputEvent ev[8];
    // Five events leave three records: the repeat and the key without a scan code are dropped.
    ASSERT_EQ(hub.Keyboard()->Read(ev, 8), 3);
    EXPECT_EQ(ev[0].control, 0xCBu);
    EXPECT_EQ(ev[0].value, INPUT_BUTTON_DOWN);
    EXPECT_EQ(ev[1].control, 0x39u);
    EXPECT_EQ(ev[2].control, 0xCBu);
    EXPECT_EQ(ev[2].value, INPUT_BUTTON_UP);
    EXPECT_EQ(hub.Keyboard()->Read(ev, 8), 0);
}

TEST(InputDevices, ScanCodeTableCoversTheGameKeys)
{
    const struct
    {
        SDL_Scancode sdl;
        std::uint32_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},     {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_MINUS, 0x0C},  {SDL_SCANCODE_Q, 0x10},     {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_Z, 0x2C},     {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},     {SDL_SCANCODE_KP_EQUALS, 0x8D}, {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_LEFT, 0xCB},  {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_DOWN, 0xD0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanCodeFromSDL(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
}

TEST(InputDevices, StickScalingAndBufferLimits)
{
    EXPECT_EQ(ScaleStickAxis(-32768), 0);
    EXPECT_EQ(ScaleStickAxis(32767), 99);
    // The stick's full range maps to 0 to 99, whose middle of 49.5 comes out as 49.
    EXPECT_EQ(ScaleStickAxis(0), 49);

    CInputDevice pad(EInputDeviceType::Gamepad, "pad", 7);
    // A run of stick motion keeps only its latest position.
    pad.Push({PAD_AXIS_LEFT_X, 10});
    // This replaces the waiting 10. The button press then ends the run, so 30 is stored as a new
    // event and the order of stick and button is kept.
    pad.Push({PAD_AXIS_LEFT_X, 20});
    pad.Push({PAD_BUTTON_A, INPUT_BUTTON_DOWN});
    pad.Push({PAD_AXIS_LEFT_X, 30});
    // The array is larger than the device's buffer, so a read returning more than BufferSize
    // events would be noticed.
    SInputEvent ev[CInputDevice::BufferSize + 8];
    ASSERT_EQ(pad.Read(ev, 8), 3);
    EXPECT_EQ(ev[0].value, 20);
    EXPECT_EQ(ev[1].control, static_cast<std::uint32_t>(PAD_BUTTON_A));
    EXPECT_EQ(ev[2].value, 30);

    // A full buffer drops its oldest events.
    for (int i = 0; i < static_cast<int>(CInputDevice::BufferSize) + 5; ++i)
        pad.Push({PAD_BUTTON_B, i});
    // Button events are not merged even for the same button. With five more pushed than fit,
    // values 0 to 4 are lost and the first one read is 5.
    ASSERT_EQ(pad.Read(ev, CInputDevice::BufferSize + 8), static_cast<int>(CInputDevice::BufferSize));
    EXPECT_EQ(ev[0].value, 5);
}

// Adding and removing both change the generation number, so a user of the hub can compare it with
// a remembered value to notice a new device list. A removed pad can still be asked and says it is
// disconnected.
TEST(InputDevices, HotPlugChangesTheGeneration)
{
    CInputDeviceHub hub;
    const auto g0 = hub.Generation();
    auto pad = hub.AddDevice(EInputDeviceType::Gamepad, "Test pad");
    EXPECT_NE(hub.Generation(), g0);
    ASSERT_EQ(hub.Devices().size(), 2u);
    const auto g1 = hub.Generation();
    hub.RemoveDevice(pad);
    EXPECT_NE(hub.Generation(), g1);
    EXPECT_FALSE(pad->Connected());
    EXPECT_EQ(hub.Devices().size(), 1u);
    hub.RemoveDevice(hub.Keyboard()); // the keyboard stays
    EXPECT_EQ(hub.Devices().size(), 1u);
}

TEST(InputDevices, TheWindowPumpFeedsAStartedHub)
{
    // The inner block destroys the hub before the SDL event subsystem it depends on is shut down.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        CInputDeviceHub hub;
        hub.Start();
        SDL_Event e = Key(SDL_SCANCODE_UP, true);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        PLATFORM::SMessage message;
        // The messages themselves don't matter here; peeking until none is left pumps the pushed
        // SDL event through to the hub.
        while (PLATFORM::PeekMessage(message))
        {
        }
        SInputEvent ev[4];
        ASSERT_EQ(hub.Keyboard()->Read(ev, 4), 1);
        EXPECT_EQ(ev[0].control, 0xC8u);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
