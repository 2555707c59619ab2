#pragma once
#include <sstream>

namespace CORE
{
// The process-wide debug text stream: every command reply, debug print and
// engine message is written to it, and the console drains it every frame.
// One stream is seen as both sides, so writer and reader share its error
// state. It is never destroyed, so it outlives the pools' leak reports.
std::stringstream& DebugStream();

// Takes every unread character of the stream, then empties it and clears its
// state so it cannot grow for ever.
std::string DrainDebugStream();

// Resets the stream after its reading side has reached the end (call after
// reading word by word); does nothing while unread text remains.
void ResetDebugStreamIfDrained();
}
