/*
 * Converts SDL input and window events into Windows-style messages appended to the caller's list.
 * Translate dispatches on the event type, and its helpers update the held modifiers, buttons and
 * size before Make stamps each message with the current modifiers. One event may give no message,
 * one, or several: Backspace gives a key message and a character, and a text event gives one
 * message per Latin-1 byte. Events must arrive in order, since text and mouse messages rely on the
 * modifiers left by the last key event.
 */
#include "platform/EventTranslator.h"

#include <algorithm>
#include <cmath>

namespace PLATFORM
{
namespace
{
// Bits of a key message's lParam: the repeat count starts at bit 0, then come the Alt context, the
// key's previous state and the release mark.
constexpr LPARAM kRepeatOne = 1;
constexpr LPARAM kAltContext = LPARAM(1) << 29;
constexpr LPARAM kWasDown = LPARAM(1) << 30;
constexpr LPARAM kReleased = LPARAM(1) << 31;

struct SKeyCode
{
    SDL_Keycode key;
    int vk;
};

// Keys named by what they do, whatever the layout.
constexpr SKeyCode kByKeycode[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN}, {SDLK_RETURN2, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE}, {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE}, {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END}, {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN}, {SDLK_RGUI, VK_RWIN}, {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD}, {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
};

struct SScanCode
{
    SDL_Scancode scancode;
    int vk;
};

// Punctuation goes by position (the US names of the keys).
constexpr SScanCode kByPosition[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7}, {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};
}

// The first match wins, so the order of the tests matters. Letters are tested by keycode before
// any position: where the semicolon position types 's', the result is 'S', not VK_OEM_1.
int VirtualKeyFromSDL(SDL_Keycode key, SDL_Scancode scancode)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    // By position, the first digit key is '1' even on a layout where it types '&'. SDL numbers 0
    // after 9, hence the separate test for it.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    // SDL's keycodes for F13 to F24 do not follow on from F12, while the virtual keys do: F13 is
    // VK_F1 + 12.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return VK_F1 + 12 + (key - SDLK_F13);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    if (key == SDLK_KP_0)
        return VK_NUMPAD0;
    for (const SKeyCode& k : kByKeycode)
        if (k.key == key)
            return k.vk;
    for (const SScanCode& s : kByPosition)
        if (s.scancode == scancode)
            return s.vk;
    // A letter key whose layout types no Latin letter keeps its position's code.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // Key drops a key with this result, so it sends no key message.
    return 0;
}

unsigned ModifiersFromSDL(Uint16 mod)
{
    unsigned m = 0;
    // Each KMOD mask covers the left and right key, so either one sets the flag.
    if (mod & KMOD_SHIFT)
        m |= MOD_SHIFT;
    if (mod & KMOD_CTRL)
        m |= MOD_CTRL;
    if (mod & KMOD_ALT)
        m |= MOD_ALT;
    return m;
}

void AppendLatin1(const char* utf8, std::string& out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p)
    {
        unsigned c = *p;
        if (c < 0x80)
        {
            out.push_back(static_cast<char>(c));
            ++p;
            continue;
        }
        // The lead byte tells how many continuation bytes follow: 110xxxxx one, 1110xxxx two,
        // 11110xxx three.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0)
        {
            ++p; // a stray continuation or invalid lead byte
            continue;
        }
        // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. For C3 A9
        // that is 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        unsigned cp = c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i)
        {
            // The terminating zero is no continuation byte either, so a sequence cut off by the
            // end of the text stops here and is not read past.
            if ((p[i] & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (i <= extra)
        {
            // For E2 82 41 the loop stops at i = 2, so the 41 is read next and kept as 'A'.
            p += i; // cut short: drop what was read, resume at the offending byte
            continue;
        }
        p += extra + 1;
        // Overlong two-byte forms of ASCII would sneak control bytes in.
        if (cp >= 0x80 && cp <= 0xFF)
            out.push_back(static_cast<char>(cp));
    }
}

void CEventTranslator::SetClientSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

void CEventTranslator::Reset()
{
    // The client size is left alone, as a later restore still reports it.
    mModifiers = 0;
    mButtons = 0;
    mSystemDown.reset();
}

WPARAM CEventTranslator::MouseFlags() const
{
    // Alt has no flag here; it travels only in the message's modifiers field.
    WPARAM f = mButtons;
    if (mModifiers & MOD_SHIFT)
        f |= MK_SHIFT;
    if (mModifiers & MOD_CTRL)
        f |= MK_CONTROL;
    return f;
}

SMessage CEventTranslator::Make(HWND window, UINT message, WPARAM w, LPARAM l) const
{
    SMessage m;
    m.window = window;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    m.modifiers = mModifiers;
    return m;
}

void CEventTranslator::Key(const SDL_KeyboardEvent& key, HWND window, std::vector<SMessage>& out)
{
    // Taken before the key is looked up, so even a key without a code refreshes the modifiers used
    // by later messages.
    mModifiers = ModifiersFromSDL(key.keysym.mod);
    const SDL_Keycode sym = key.keysym.sym;
    const int vk = VirtualKeyFromSDL(sym, key.keysym.scancode);
    // Also keeps the index within the 256 bits of mSystemDown.
    if (vk <= 0 || vk > 255)
        return;
    // Alt's own events count as Alt even when the modifier word does not include it.
    const bool isAlt = sym == SDLK_LALT || sym == SDLK_RALT;
    const bool alt = isAlt || (mModifiers & MOD_ALT);
    const LPARAM altContext = alt ? kAltContext : 0;

    if (key.type == SDL_KEYUP)
    {
        // The recorded key-down decides, not the present Alt state: with Alt+F4, releasing Alt
        // first still gives F4 a WM_SYSKEYUP. The bit is then cleared for the next press.
        const bool system = mSystemDown[vk];
        mSystemDown[vk] = false;
        out.push_back(Make(window, system ? WM_SYSKEYUP : WM_KEYUP, WPARAM(vk),
                           kRepeatOne | kWasDown | kReleased | altContext));
        return;
    }

    // Alt with Ctrl is the AltGr of many layouts: those keys type text.
    const bool system = alt && !(mModifiers & MOD_CTRL);
    mSystemDown[vk] = system;
    // An auto-repeat is another key-down marked as already down. The Alt context goes only with
    // system keys, so an AltGr press carries none.
    out.push_back(Make(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(vk),
                       kRepeatOne | (key.repeat ? kWasDown : 0) | (system ? altContext : 0)));

    // Keys that type a control character but give no text event.
    int ch = 0;
    switch (vk)
    {
    case VK_BACK: ch = (mModifiers & MOD_CTRL) ? 127 : 8; break;
    case VK_TAB: ch = 9; break;
    case VK_RETURN: ch = 13; break;
    case VK_ESCAPE: ch = 27; break;
    default: break;
    }
    // Sent after the key-down, with the same choice between system and plain message.
    if (ch)
        out.push_back(Make(window, system ? WM_SYSCHAR : WM_CHAR, WPARAM(ch),
                           kRepeatOne | (system ? altContext : 0)));
}

void CEventTranslator::Text(const char* text, HWND window, std::vector<SMessage>& out)
{
    std::string bytes;
    AppendLatin1(text, bytes);
    // The same rule as for key-downs: Alt alone makes system characters, Alt with Ctrl makes plain
    // ones.
    const bool system = (mModifiers & MOD_ALT) && !(mModifiers & MOD_CTRL);
    // The unsigned cast keeps byte 0xE9 as 233; where char is signed it would widen to a huge
    // wParam.
    for (char c : bytes)
        out.push_back(Make(window, system ? WM_SYSCHAR : WM_CHAR,
                           WPARAM(static_cast<unsigned char>(c)),
                           kRepeatOne | (system ? kAltContext : 0)));
}

void CEventTranslator::Window(const SDL_WindowEvent& event, HWND window, std::vector<SMessage>& out)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Stored before the message is made, so a later restore, whose event is read for no size,
        // can report it.
        mWidth = event.data1;
        mHeight = event.data2;
        out.push_back(Make(window, WM_SIZE, SIZE_RESTORED, MakeLParam(mWidth, mHeight)));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // mWidth and mHeight stay untouched here, which lets the restore bring back the size from
        // before.
        out.push_back(Make(window, WM_SIZE, SIZE_MINIMIZED, 0));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back(Make(window, WM_SIZE, SIZE_RESTORED, MakeLParam(mWidth, mHeight)));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Key-ups of keys released elsewhere never arrive.
        Reset();
        out.push_back(Make(window, WM_KILLFOCUS, 0, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(Make(window, WM_SETFOCUS, 0, 0));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Make(window, WM_CLOSE, 0, 0));
        break;
    default:
        break;
    }
}

void CEventTranslator::Translate(const SDL_Event& event, HWND window, std::vector<SMessage>& out)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(event.key, window, out);
        break;
    case SDL_TEXTINPUT:
        Text(event.text.text, window, out);
        break;
    case SDL_MOUSEMOTION:
        // Rebuilt from SDL's full button state on each motion, which also corrects a press or
        // release that was missed or forgotten by Reset.
        mButtons = ((event.motion.state & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0) |
                   ((event.motion.state & SDL_BUTTON_RMASK) ? MK_RBUTTON : 0) |
                   ((event.motion.state & SDL_BUTTON_MMASK) ? MK_MBUTTON : 0);
        out.push_back(Make(window, WM_MOUSEMOVE, MouseFlags(), MakeLParam(event.motion.x, event.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        UINT message = 0;
        WPARAM bit = 0;
        switch (event.button.button)
        {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; bit = MK_LBUTTON; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; bit = MK_RBUTTON; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; bit = MK_MBUTTON; break;
        // Other buttons send no message and leave mButtons as it was.
        default: return;
        }
        // Updated before MouseFlags reads it, so a press includes its own button in the flags and
        // a release does not.
        mButtons = down ? (mButtons | bit) : (mButtons & ~bit);
        out.push_back(Make(window, message, MouseFlags(), MakeLParam(event.button.x, event.button.y)));
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        const double notches = event.wheel.preciseY;
        // Half a notch gives 60 with WHEEL_DELTA at 120; the clamp keeps the result within the
        // signed 16 bits it is packed into.
        const long delta = std::clamp(std::lround(notches * WHEEL_DELTA), -32768L, 32767L);
        if (delta == 0)
            break; // a purely sideways scroll
        // The 16-bit cast stops a negative delta from spreading its sign: -120 becomes 0xFF88 in
        // the high word, with the button flags below.
        const WPARAM w = (WPARAM(static_cast<std::uint16_t>(delta)) << 16) | MouseFlags();
        out.push_back(Make(window, WM_MOUSEWHEEL, w, MakeLParam(event.wheel.mouseX, event.wheel.mouseY)));
        break;
    }
    case SDL_WINDOWEVENT:
        Window(event.window, window, out);
        break;
    case SDL_QUIT:
        // A termination request from outside (a signal): treat it as the close box.
        out.push_back(Make(window, WM_CLOSE, 0, 0));
        break;
    default:
        break;
    }
}
}
