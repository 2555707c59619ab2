#pragma once

namespace PLATFORM
{
// True on the thread that owns the window and the GL context: the thread
// that ran the program's static initialisation, unless MarkMainThread moved
// it. Code that makes GL calls checks this before it runs.
bool IsMainThread();
void MarkMainThread();
}
