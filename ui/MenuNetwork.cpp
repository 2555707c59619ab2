/*
 * Hands the pages the installed network, or a stub that reports no servers and fails each join and
 * host, so callers need no null check.
 */
#include "ui/MenuNetwork.h"

namespace UI
{
namespace
{
class CNoNetwork : public IMenuNetwork
{
public:
    int ServerCount() override { return 0; }
    SServerSummary GetServer(unsigned) override { return {}; }
    bool Connected() override { return false; }
    bool Join(const std::string&, unsigned short, unsigned short) override { return false; }
    bool Host(unsigned short, unsigned short, int, int) override { return false; }
};

CNoNetwork sNoNetwork;
IMenuNetwork* sNetwork = nullptr;
}

IMenuNetwork& MenuNetwork()
{
    return sNetwork ? *sNetwork : sNoNetwork;
}

void SetMenuNetwork(IMenuNetwork* network)
{
    // Not owned: nothing here deletes it.
    sNetwork = network;
}
}
