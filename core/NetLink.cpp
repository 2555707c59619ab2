/*
 * Holds the replaceable link behind the role helpers and turns message values into ids.
 */
#include "core/NetLink.h"

#include <cmath>

namespace CORE
{
namespace
{
INetLink* sInstalled = nullptr;
}

std::uint32_t SNetMessage::Id(std::size_t i) const
{
    const double v = Value(i);
    // NaN fails the first test too, giving 0.
    if (!(v >= 0.0) || v > 4294967295.0)
        return 0;
    return static_cast<std::uint32_t>(v);
}

INetLink& NetLink()
{
    return sInstalled ? *sInstalled : EngineNetLink();
}

void SetNetLink(INetLink* link)
{
    sInstalled = link;
}
}
