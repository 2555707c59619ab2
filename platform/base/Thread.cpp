/*
 * Records the thread that runs static initialisation and compares callers with it.
 */
#include "platform/base/Thread.h"

#include <thread>

namespace PLATFORM
{
namespace
{
const std::thread::id sMainThread = std::this_thread::get_id();
}

bool IsMainThread()
{
    return std::this_thread::get_id() == sMainThread;
}
}
