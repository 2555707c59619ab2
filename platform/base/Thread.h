#pragma once

namespace PLATFORM
{
// True on the thread that ran the program's static initialisation (the main
// thread): GL calls and the object tree belong to it.
bool IsMainThread();
}
