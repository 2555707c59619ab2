#pragma once

namespace PLATFORM
{
// Modifier keys held at the moment of the key event being handled. The event
// pump stores the state before it hands a key or character message on, so a
// handler reads the state that belongs to its own event.
enum : int
{
    MODIFIER_SHIFT = 1,
    MODIFIER_CTRL = 2,
    MODIFIER_ALT = 4
};

void SetModifierState(int bits);
int GetModifierState();
}
