#include "platform/Thread.h"

#include <atomic>
#include <thread>

namespace PLATFORM
{
namespace
{
std::atomic<std::thread::id>& MainId()
{
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Records the initialising thread even when nobody asks before threads start.
[[maybe_unused]] const bool kRecorded = (MainId(), true);
}

bool IsMainThread()
{
    return MainId().load() == std::this_thread::get_id();
}

void MarkMainThread()
{
    MainId().store(std::this_thread::get_id());
}
}
