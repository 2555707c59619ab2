#pragma once

namespace CORE
{
class INetworkLinks;
}

namespace NETWORK
{
// The network engine's half of the core's seams, for the program to install.
CORE::INetworkLinks& CoreLinks();
}
