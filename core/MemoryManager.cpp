/*
 * Holds what all pools share: their chain, the count of slots in use and the state of the leak
 * file.
 */
#include "core/MemoryManager.h"

#include "core/DebugStream.h"

#include <atomic>
#include <fstream>

namespace MEMORY
{
CBaseObject* gManagerList = nullptr;

namespace
{
std::atomic<bool> sLeakFileStarted{false};
std::atomic<std::int64_t> sPooledInUse{0};
}

std::int64_t PooledObjectsInUse()
{
    return sPooledInUse.load();
}

void CountPooledObjects(int change)
{
    sPooledInUse.fetch_add(change);
}

void RegisterPool(CBaseObject* pool)
{
    if (!gManagerList)
        gManagerList = pool;
    else
        gManagerList->LinkBack(pool);
}

void ResetLeakReportFile()
{
    sLeakFileStarted = false;
}

void WriteLeakReport()
{
    // exchange returns the previous value, so only the first report after a reset truncates.
    const bool append = sLeakFileStarted.exchange(true);
    std::ofstream file("MEMORYLEAKS.txt", append ? std::ios::app : std::ios::trunc);
    std::istream& in = CBaseObject::sDebugIn;
    in.clear();
    std::string word;
    // Reads word by word, so a leak line is spread over several lines of the file.
    while (in >> word)
        file << word << '\n';
    // Drained: start the stream afresh so a later pool's report is read too.
    CORE::ResetDebugStreamIfDrained();
}
}
