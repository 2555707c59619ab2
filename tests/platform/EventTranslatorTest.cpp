/*
 * Follows input from SDL events to Windows-style messages, then through the message queue to a
 * window procedure, and also checks the display mode filter. Small builders fill in SDL events by
 * hand, Feed runs them through a CEventTranslator, and Describe shortens the resulting messages
 * for comparison. The translator remembers modifiers, held keys and buttons and the client size,
 * so the order of events within a test matters, and the table tests make a fresh translator for
 * each case. The queue tests record what their window procedure receives in globals, which they
 * clear at the start.
 */
#include "platform/DisplayModes.h"
#include "platform/EventTranslator.h"
#include "platform/MessageQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PLATFORM;

namespace
{
// No window is registered under this handle; the translator tests only need some value to pass
// along.
HWND const kWindow = reinterpret_cast<HWND>(0x1234);

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Down(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false)
{
    return KeyEvent(SDL_KEYDOWN, key, scancode, mod, repeat);
}

SDL_Event Up(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE)
{
    return KeyEvent(SDL_KEYUP, key, scancode, mod);
}

SDL_Event Text(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL_strlcpy cuts the text to the event's fixed buffer and always terminates it, so keep test
    // strings short.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return e;
}

SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

SDL_Event Wheel(float notches, int x = 0, int y = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number field loses fractions: half a notch becomes 0 here and survives only in
    // preciseY. The expected delta of 60 for 0.5 therefore depends on the precise field being
    // used.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

// A button event names only the button that changed. The set of buttons held at that moment has to
// come from what the translator remembers of earlier events.
SDL_Event Button(bool down, Uint8 button, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// An event may add no message, one or several, so an index into the result counts messages, not
// events.
std::vector<SMessage> Feed(CEventTranslator& t, std::initializer_list<SDL_Event> events)
{
    std::vector<SMessage> out;
    for (const SDL_Event& e : events)
        t.Translate(e, kWindow, out);
    return out;
}

// "KEYDOWN 65" style summaries keep the expectations readable.
std::string Describe(const SMessage& m)
{
    // Only the message and its wParam are shown; lParam and the modifiers need checks of their
    // own. A message without a name here appears as its number.
    std::string name;
    switch (m.message)
    {
    case WM_KEYDOWN: name = "KEYDOWN"; break;
    case WM_KEYUP: name = "KEYUP"; break;
    case WM_CHAR: name = "CHAR"; break;
    case WM_SYSKEYDOWN: name = "SYSKEYDOWN"; break;
    case WM_SYSKEYUP: name = "SYSKEYUP"; break;
    case WM_SYSCHAR: name = "SYSCHAR"; break;
    case WM_SIZE: name = "SIZE"; break;
    case WM_KILLFOCUS: name = "KILLFOCUS"; break;
    case WM_SETFOCUS: name = "SETFOCUS"; break;
    case WM_CLOSE: name = "CLOSE"; break;
    case WM_MOUSEWHEEL: name = "WHEEL"; break;
    default: name = std::to_string(m.message); break;
    }
    return name + " " + std::to_string(m.wParam);
}

std::vector<std::string> Describe(const std::vector<SMessage>& ms)
{
    std::vector<std::string> out;
    for (const SMessage& m : ms)
        out.push_back(Describe(m));
    return out;
}

using Strings = std::vector<std::string>;
}

// A Latin letter is looked up by the key code, so that it follows the layout. For other characters
// the key's position decides, which is why the Cyrillic letter on the A key gives 'A' and the
// ampersand on the 1 key gives '1'.
TEST(VirtualKeys, TableOfKeysAndLayouts)
{
    struct Case
    {
        SDL_Keycode key;
        SDL_Scancode scancode;
        int vk;
    };
    // Left and right Shift share code 16, and both Enter keys share 13, so these pairs can't be
    // told apart by code. The keypad digits do differ from the top row: 0x60 for 0 and 0x69 for 9.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_q, SDL_SCANCODE_A, 'Q'},  // AZERTY: the key that types 'q' is 'Q'
        {0x444, SDL_SCANCODE_A, 'A'},   // a Cyrillic letter keeps its position's letter
        {SDLK_1, SDL_SCANCODE_1, '1'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'}, // AZERTY top row is still the digits
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
        {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
        {SDLK_MODE, SDL_SCANCODE_MODE, 0}, // no code: produces no message
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSDL(c.key, c.scancode), c.vk) << "keycode " << c.key;
}

TEST(EventTranslation, KeyDownRepeatAndUp)
{
    CEventTranslator t;
    auto ms = Feed(t, {Down(SDLK_w, SDL_SCANCODE_W), Down(SDLK_w, SDL_SCANCODE_W, KMOD_NONE, true),
                      Up(SDLK_w, SDL_SCANCODE_W), Down(SDLK_MODE, SDL_SCANCODE_MODE)});
    // Four events give three messages, because the last key has no virtual key code.
    ASSERT_EQ(Describe(ms), (Strings{"KEYDOWN 87", "KEYDOWN 87", "KEYUP 87"}));
    EXPECT_EQ(ms[0].lParam, 1);                              // a fresh press, count 1
    EXPECT_EQ(ms[1].lParam & (LPARAM(1) << 30), LPARAM(1) << 30); // repeat: it was down
    EXPECT_NE(ms[2].lParam & (LPARAM(1) << 31), 0);          // released
}

// SDL sends no text event for keys such as Backspace, Tab or Enter, so their WM_CHAR has to be
// made from the key-down, on repeats as well. Ctrl changes Backspace's character from 8 to 127,
// while Shift leaves Tab's at 9.
TEST(EventTranslation, ControlCharactersAreSynthesisedFromKeyDowns)
{
    struct Case
    {
        SDL_Event event;
        Strings expected;
    };
    const Case cases[] = {
        {Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), {"KEYDOWN 8", "CHAR 8"}},
        {Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL), {"KEYDOWN 8", "CHAR 127"}},
        {Down(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT), {"KEYDOWN 9", "CHAR 9"}},
        {Down(SDLK_RETURN, SDL_SCANCODE_RETURN), {"KEYDOWN 13", "CHAR 13"}},
        {Down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), {"KEYDOWN 13", "CHAR 13"}},
        {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {"KEYDOWN 27", "CHAR 27"}},
        {Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true), {"KEYDOWN 13", "CHAR 13"}},
        // Printable keys type through text events only, so nothing doubles.
        {Down(SDLK_a, SDL_SCANCODE_A), {"KEYDOWN 65"}},
        {Down(SDLK_SPACE, SDL_SCANCODE_SPACE), {"KEYDOWN 32"}},
        {Down(SDLK_F1, SDL_SCANCODE_F1), {"KEYDOWN 112"}},
    };
    for (const Case& c : cases)
    {
        // A new translator per case keeps modifiers and held keys of one row from affecting the
        // next.
        CEventTranslator t;
        EXPECT_EQ(Describe(Feed(t, {c.event})), c.expected) << c.expected.front();
    }
}

// Text arrives as UTF-8 and leaves as one WM_CHAR per character up to 0xFF. For example C3 A9
// decodes to 3 * 64 + 0x29 = 0xE9 and passes, while the euro sign is 0x20AC and is dropped without
// disturbing its neighbours. Malformed bytes are dropped in the same way.
TEST(EventTranslation, TextBecomesLatin1Bytes)
{
    struct Case
    {
        const char* utf8;
        std::string bytes;
    };
    // The euro literal is split in two because a hex escape swallows every hex digit after it, and
    // the 'b' would become part of the last byte.
    const Case cases[] = {
        {"a", "a"},
        {"%", "%"},
        {"\xC3\xA9", "\xE9"},           // e acute
        {"\xC3\xBF", "\xFF"},           // y diaeresis, the top of Latin-1
        {"a\xE2\x82\xAC" "b", "ab"},    // the euro sign has no byte
        {"\xF0\x9F\x98\x80", ""},       // nor has an emoji
        {"\xC3", ""},                   // cut short
        {"\xA9x", "x"},                 // stray continuation byte
        {"\xC0\x80", ""},               // overlong NUL must not come through
        {"\xC3x", "x"},                 // broken sequence resumes at the next byte
    };
    for (const Case& c : cases)
    {
        CEventTranslator t;
        std::string got;
        for (const SMessage& m : Feed(t, {Text(c.utf8)}))
        {
            EXPECT_EQ(m.message, WM_CHAR);
            // A value below 256 fits in one byte, so the cast that follows loses nothing.
            ASSERT_LT(m.wParam, 256u);
            got.push_back(static_cast<char>(m.wParam));
        }
        EXPECT_EQ(got, c.bytes) << "input " << c.utf8;
    }
}

TEST(EventTranslation, AltCombinationsAreSystemKeys)
{
    CEventTranslator t;
    // Alt, then Alt+X, Alt+Enter; AltGr (Ctrl+Alt) types normally.
    auto ms = Feed(t, {Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Down(SDLK_x, SDL_SCANCODE_X, KMOD_LALT),
                      Text("x"), Up(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
                      Up(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE),
                      Down(SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT), Text("@")});
    // Eight events give nine messages; the extra one is the character 13 made from Alt+Enter. The
    // text "x" typed under Alt turns into a SYSCHAR. Alt's own release is still a system key-up,
    // although its event no longer carries the Alt modifier. With Ctrl and Alt both down, Q and
    // "@" come out as ordinary messages.
    EXPECT_EQ(Describe(ms), (Strings{"SYSKEYDOWN 18", "SYSKEYDOWN 88", "SYSCHAR 120", "SYSKEYUP 88",
                                     "SYSKEYDOWN 13", "SYSCHAR 13", "SYSKEYUP 18", "KEYDOWN 81", "CHAR 64"}));
    EXPECT_NE(ms[1].lParam & (LPARAM(1) << 29), 0); // Alt context bit
}

TEST(EventTranslation, KeyUpPairsWithItsKeyDownAcrossAlt)
{
    // A key held before Alt goes up as an ordinary key, or its byte in the
    // game's key table would stay set; a key pressed under Alt goes up as a
    // system key even after Alt is released.
    CEventTranslator t;
    auto ms = Feed(t, {Down(SDLK_w, SDL_SCANCODE_W), Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
                      Up(SDLK_w, SDL_SCANCODE_W, KMOD_LALT), Down(SDLK_d, SDL_SCANCODE_D, KMOD_LALT),
                      Up(SDLK_LALT, SDL_SCANCODE_LALT), Up(SDLK_d, SDL_SCANCODE_D)});
    // What counts is how each key went down, not whether Alt is held when it comes up: W was
    // pressed before Alt and gives KEYUP 87, D was pressed under Alt and gives SYSKEYUP 68 even
    // after Alt has gone.
    EXPECT_EQ(Describe(ms), (Strings{"KEYDOWN 87", "SYSKEYDOWN 18", "KEYUP 87", "SYSKEYDOWN 68", "SYSKEYUP 18",
                                     "SYSKEYUP 68"}));
}

TEST(EventTranslation, ModifierStateTravelsWithEachKeyMessage)
{
    CEventTranslator t;
    auto ms = Feed(t, {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
                      Down(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT | KMOD_RCTRL),
                      Up(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_RCTRL), Down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT)});
    // Four events give five messages, since Tab also produces its character.
    ASSERT_EQ(ms.size(), 5u);
    EXPECT_EQ(ms[0].modifiers, MOD_SHIFT);
    // Left and right keys fall together into one flag each: left Shift with right Ctrl gives plain
    // MOD_SHIFT | MOD_CTRL.
    EXPECT_EQ(ms[1].modifiers, MOD_SHIFT | MOD_CTRL);
    EXPECT_EQ(ms[2].modifiers, MOD_SHIFT | MOD_CTRL); // its character
    // The release of Shift already travels without MOD_SHIFT; only the Ctrl key still held
    // remains.
    EXPECT_EQ(ms[3].modifiers, MOD_CTRL);
    EXPECT_EQ(ms[4].modifiers, MOD_ALT);
}

TEST(EventTranslation, WheelNotches)
{
    struct Case
    {
        float notches;
        int delta; // 0: no message
    };
    // One notch is 120 units, so 0.5 gives 60 and -0.25 gives -30. The delta travels in a signed
    // 16-bit half of wParam, so 1000 notches, which would be 120000, is held at 32767 instead of
    // wrapping round.
    const Case cases[] = {{1.0f, 120}, {-1.0f, -120}, {3.0f, 360}, {0.5f, 60}, {-0.25f, -30},
                          {0.0f, 0}, {1000.0f, 32767}, {-1000.0f, -32768}};
    for (const Case& c : cases)
    {
        CEventTranslator t;
        auto ms = Feed(t, {Wheel(c.notches, 10, 20)});
        if (c.delta == 0)
        {
            EXPECT_TRUE(ms.empty());
            continue;
        }
        ASSERT_EQ(ms.size(), 1u);
        EXPECT_EQ(ms[0].message, WM_MOUSEWHEEL);
        EXPECT_EQ(WheelDelta(ms[0].wParam), c.delta) << c.notches;
        // The position is the one stored in the wheel event itself; no mouse motion came before
        // it.
        EXPECT_EQ(ms[0].lParam, MakeLParam(10, 20));
    }
}

TEST(EventTranslation, MouseButtonsCarryPositionAndHeldButtons)
{
    CEventTranslator t;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 300;
    move.motion.y = 200;
    move.motion.state = SDL_BUTTON_LMASK;
    auto ms = Feed(t, {Button(true, SDL_BUTTON_LEFT, 5, 6), move, Button(true, SDL_BUTTON_RIGHT, 7, 8),
                      Wheel(1.0f), Button(false, SDL_BUTTON_LEFT, 9, 10), Button(true, SDL_BUTTON_MIDDLE, 1, 2),
                      Button(false, SDL_BUTTON_MIDDLE, 1, 2), Button(true, SDL_BUTTON_X1, 1, 2)});
    // Eight events give seven messages, as the extra button X1 produces none.
    ASSERT_EQ(ms.size(), 7u);
    EXPECT_EQ(ms[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(ms[0].wParam, MK_LBUTTON);
    EXPECT_EQ(ms[0].lParam, MakeLParam(5, 6));
    EXPECT_EQ(ms[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(LowWord(ms[1].lParam), 300);
    EXPECT_EQ(HighWord(ms[1].lParam), 200);
    EXPECT_EQ(ms[2].message, WM_RBUTTONDOWN);
    EXPECT_EQ(ms[2].wParam, MK_LBUTTON | MK_RBUTTON);
    // For the wheel, the low word of wParam holds the buttons and the high word the delta, so the
    // low word is taken out before comparing.
    EXPECT_EQ(LowWord(ms[3].wParam), MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(ms[4].message, WM_LBUTTONUP);
    // A release reports the buttons still down after it: left has gone, right is still held.
    EXPECT_EQ(ms[4].wParam, MK_RBUTTON);
    EXPECT_EQ(ms[5].message, WM_MBUTTONDOWN);
    EXPECT_EQ(ms[6].message, WM_MBUTTONUP);
}

TEST(EventTranslation, WindowEventsAndFocusLoss)
{
    CEventTranslator t;
    // A restore event brings no size with it, so the translator must know one beforehand to
    // report.
    t.SetClientSize(800, 600);
    auto ms = Feed(t, {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                      WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                      WindowEvent(SDL_WINDOWEVENT_CLOSE), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    // For WM_SIZE a wParam of 1 means minimised and 0 means an ordinary size. Minimising doesn't
    // overwrite the remembered size: the first restore reports 800 x 600 again, and the one after
    // the size change reports 1024 x 768.
    ASSERT_EQ(Describe(ms), (Strings{"SIZE 1", "SIZE 0", "SIZE 0", "SIZE 0", "CLOSE 0", "SETFOCUS 0"}));
    EXPECT_EQ(ms[0].lParam, 0); // minimised: a 0 x 0 client area
    EXPECT_EQ(ms[1].lParam, MakeLParam(800, 600));
    EXPECT_EQ(ms[2].lParam, MakeLParam(1024, 768));
    EXPECT_EQ(ms[3].lParam, MakeLParam(1024, 768));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Quitting SDL and closing the window end in the same message, so the receiver has one case to
    // handle.
    EXPECT_EQ(Describe(Feed(t, {quit})), (Strings{"CLOSE 0"}));

    // Focus loss forgets the modifiers and the system-key pairing: the key
    // released after coming back is an ordinary key-up.
    auto lost = Feed(t, {Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT),
                        WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Up(SDLK_a, SDL_SCANCODE_A)});
    // Had the pairing survived the loss of focus, the release of A would come out as SYSKEYUP 65,
    // since it was pressed under Alt.
    EXPECT_EQ(Describe(lost), (Strings{"SYSKEYDOWN 18", "SYSKEYDOWN 65", "KILLFOCUS 0", "KEYUP 65"}));
    // The modifiers are cleared before the focus message is made, so that message already carries
    // none.
    EXPECT_EQ(lost[2].modifiers, 0u);
    EXPECT_EQ(t.Modifiers(), 0u);
}

namespace
{
// A window procedure is a plain function with no place for test data, so it leaves its findings in
// these globals.
std::vector<SMessage> gReceived;
unsigned gModifiersSeen = 0;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    // The procedure isn't handed the modifiers, so the record stores 0 for them and the next line
    // asks for them separately.
    gReceived.push_back(SMessage{window, message, w, l, 0});
    gModifiersSeen = GetModifierState();
    // The 7 lets a test see that DispatchMessage hands back the procedure's own result. It also
    // keeps WM_CLOSE from the default handling, which the other messages do get.
    return message == WM_CLOSE ? 7 : DefWindowProc(window, message, w, l);
}

std::vector<SMessage> Drain()
{
    std::vector<SMessage> all;
    SMessage m;
    // PeekMessage takes each message out of the queue, so the loop ends once the queue is empty.
    while (PeekMessage(m))
        all.push_back(m);
    return all;
}
}

// The quit message keeps its place between the two posted ones and carries the exit code 3 in
// wParam. Taking messages out and dispatching them are separate steps, so nothing reaches the
// procedure until the loop over the drained list.
TEST(MessageQueue, PostPeekDispatchInOrder)
{
    gReceived.clear();
    HWND w = RegisterWindow(&RecordingProcedure, 77, 800, 600);
    PostMessage(w, WM_KEYDOWN, 'A', 1);
    PostQuitMessage(3);
    PostMessage(w, WM_CLOSE, 0, 0);
    std::vector<SMessage> all = Drain();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].message, WM_QUIT);
    EXPECT_EQ(all[1].wParam, 3u);
    for (const SMessage& m : all)
        DispatchMessage(m);
    ASSERT_EQ(gReceived.size(), 2u); // WM_QUIT is not dispatched
    EXPECT_EQ(gReceived[0].message, WM_KEYDOWN);
    // A drained message is a plain copy and can be dispatched a second time.
    EXPECT_EQ(DispatchMessage(all[2]), 7);

    // The procedure sees the modifier state of the message being dispatched.
    SMessage shifted{w, WM_KEYDOWN, VK_TAB, 1, MOD_SHIFT};
    DispatchMessage(shifted);
    EXPECT_EQ(gModifiersSeen, MOD_SHIFT);
    // The state isn't reset when the dispatch returns; it still reads as that of the last message.
    EXPECT_EQ(GetModifierState(), MOD_SHIFT);

    // Alt+F4 asks the window to close; other system keys do nothing.
    DispatchMessage(SMessage{w, WM_SYSKEYDOWN, VK_F4, 1, MOD_ALT});
    // The recording procedure passes both system keys on to DefWindowProc. Its answer to Alt+F4 is
    // a posted WM_CLOSE, not a direct call, so it shows up only in the next drain.
    DispatchMessage(SMessage{w, WM_SYSKEYDOWN, 'X', 1, MOD_ALT});
    all = Drain();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, WM_CLOSE);
    // The queue isn't tied to one test, so the window is removed to leave nothing behind for the
    // next.
    UnregisterWindow(w);
}

TEST(MessageQueue, DestroyedWindowGetsNothing)
{
    gReceived.clear();
    HWND w = RegisterWindow(&RecordingProcedure, 78, 800, 600);
    PostMessage(w, WM_SIZE, 0, MakeLParam(1, 1));
    // This stands for a message taken from the queue while the window still existed and dispatched
    // only after it was gone.
    SMessage late{w, WM_KEYDOWN, 'A', 1, 0};
    UnregisterWindow(w);
    EXPECT_TRUE(Drain().empty());      // queued messages went with the window
    EXPECT_EQ(DispatchMessage(late), 0); // and a message already taken is not delivered
    EXPECT_TRUE(gReceived.empty());
    EXPECT_EQ(GetModifierState(), 0u);
}

// Modes need 4-byte pixels, 60 Hz and at least 800 x 600. Of the nine reported, four remain, in
// their original order: 1024 x 768, 1920 x 1080 twice and 800 x 600. The 799 and 599 rows miss the
// limit by one pixel.
TEST(DisplayModes, FilterKeepsThirtyTwoBitSixtyHertzFromEightHundredBySixHundred)
{
    const std::vector<SReportedMode> reported = {
        {4, 24, 1024, 768, 0},  // a virtual X server: 4-byte pixels called 24-bit, rate unknown
        {4, 32, 1920, 1080, 60},
        {4, 24, 1920, 1080, 60}, // duplicates stay
        {4, 24, 1920, 1080, 144},
        {3, 24, 1280, 1024, 60}, // packed 24-bit
        {2, 16, 1280, 1024, 60},
        {4, 24, 800, 600, 60},
        {4, 24, 799, 600, 60},
        {4, 24, 800, 599, 60},
    };
    const auto modes = FilterDisplayModes(reported);
    ASSERT_EQ(modes.size(), 4u);
    EXPECT_EQ(modes[0].width, 1024);
    // A 4-byte mode reported as 24-bit is passed on as 32-bit, and the unknown refresh rate 0 is
    // taken as 60.
    EXPECT_EQ(modes[0].bits, 32);
    EXPECT_EQ(modes[0].refresh, 60);
    EXPECT_EQ(modes[1].width, 1920);
    EXPECT_EQ(modes[2].width, 1920);
    EXPECT_EQ(modes[3].width, 800);
    EXPECT_EQ(modes[3].height, 600);
}
