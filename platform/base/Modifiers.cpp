#include "platform/base/Modifiers.h"

namespace PLATFORM
{
namespace
{
// Written and read on the main thread only (the event pump and its handlers).
int gModifierState = 0;
}

void SetModifierState(int bits) { gModifierState = bits; }
int GetModifierState() { return gModifierState; }
}
