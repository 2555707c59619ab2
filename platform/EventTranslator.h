#pragma once
#include "platform/WindowMessages.h"

#include <SDL2/SDL_events.h>

#include <bitset>
#include <string>
#include <vector>

namespace PLATFORM
{
// The virtual-key code of an SDL key, 0 when the game has no code for it.
// Letters follow the layout (the key that types 'a' is 'A') and fall back to
// their position on layouts without Latin letters; digits and punctuation go
// by position, as the desktop model numbers them.
int VirtualKeyFromSDL(SDL_Keycode key, SDL_Scancode scancode);

// MOD_SHIFT / MOD_CTRL / MOD_ALT of an SDL modifier word.
unsigned ModifiersFromSDL(Uint16 mod);

// Appends the Latin-1 bytes of UTF-8 text; code points above 255 and
// malformed sequences are dropped (the game handles single bytes only).
void AppendLatin1(const char* utf8, std::string& out);

// Turns SDL events into window messages. Pure apart from the little state a
// message stream needs: held modifiers and mouse buttons, the client size
// (for a restore after minimising) and which keys went down as system keys,
// so that every key-up pairs with its key-down whatever Alt did meanwhile.
class CEventTranslator
{
public:
    // Appends the messages one event becomes, addressed to `window`.
    void Translate(const SDL_Event& event, HWND window, std::vector<SMessage>& out);

    // The client size reported on a restore (set at window creation).
    void SetClientSize(int width, int height);
    // Forgets held keys, buttons and modifiers.
    void Reset();

    unsigned Modifiers() const { return mModifiers; }

private:
    void Key(const SDL_KeyboardEvent& key, HWND window, std::vector<SMessage>& out);
    void Text(const char* text, HWND window, std::vector<SMessage>& out);
    void Window(const SDL_WindowEvent& event, HWND window, std::vector<SMessage>& out);
    WPARAM MouseFlags() const;
    SMessage Make(HWND window, UINT message, WPARAM w, LPARAM l) const;

    unsigned mModifiers = 0;
    WPARAM mButtons = 0; // MK_LBUTTON / MK_RBUTTON / MK_MBUTTON held
    int mWidth = 0;
    int mHeight = 0;
    std::bitset<256> mSystemDown;
};
}
