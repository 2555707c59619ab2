// A client that loads the host's level slowly: silent for most of the
// loading time-out while the host's race goes on, then confirming its
// snapshot a little later. The host keeps it through the silence and after
// the confirmation, while what piled up meanwhile drains.
#include "NetTestSupport.h"

#include <gtest/gtest.h>

using namespace NETWORK;
using namespace NETTEST;

namespace
{
const std::uint32_t HostIp = Ip(10, 0, 0, 1);
const std::uint32_t ClientIp = Ip(10, 0, 0, 2);
// A 50 fps host flushes every frame, the most a host ever flushes.
const double Frame = 0.02;

// A race with one car to give; its snapshot is the level name alone.
void HostARace(CEngineOnNet& host)
{
    host.game.cars = {5};
    host.game.sendWorld = [&host] {
        CNetMessage level(MSG_LEVEL_NAME);
        level.SetS32(0, 1);
        level.SetData(1, "Track", 6);
        host.engine->SendMessage(level);
    };
}

struct SSlowJoin
{
    double silence;
    double confirmAfter;
};

void PrintTo(const SSlowJoin& script, std::ostream* out)
{
    *out << script.silence << " s silent, confirming " << script.confirmAfter << " s later";
}

class SlowJoin : public ::testing::TestWithParam<SSlowJoin>
{
protected:
    std::shared_ptr<PLATFORM::CMemoryNetwork> net = PLATFORM::CMemoryNetwork::Create();
    CEngineOnNet host{*net, HostIp};
    CEngineOnNet client{*net, ClientIp};

    // The host's race: every frame some reliable messages (hits, pickups,
    // talk), a few hundred bytes, so the packets stored for a silent client
    // take many flushes to drain.
    void HostFrame()
    {
        for (int i = 0; i < 3; ++i)
            host.engine->SendMessage(Chat(std::string(230, 'a' + i)));
        host.engine->Update(Frame);
        Settle();
    }
    void BothFrame()
    {
        HostFrame();
        client.engine->Update(Frame);
        Settle();
    }
    // Each side hears the other within the frame: the script is one of
    // game time, not of how fast the receive threads run.
    void Settle()
    {
        ASSERT_TRUE(Eventually([&] { return net->Settled(); }));
    }
    int HostRecordState() const
    {
        auto peers = host.engine->Peers();
        return peers.empty() ? -1 : peers.front().state;
    }
    size_t HostStored() const
    {
        auto peers = host.engine->Peers();
        return peers.empty() ? 0 : peers.front().unacknowledged;
    }
    bool StillJoined() const
    {
        return host.engine->ClientCount() == 1 && client.engine->IsConnected() && !host.Mentions("Timed Out.") &&
               !client.Mentions("Timed Out.");
    }
};
}

TEST_P(SlowJoin, TheHostKeepsAClientThatConfirmsAfterASilentLoad)
{
    const SSlowJoin script = GetParam();
    HostARace(host);
    ASSERT_TRUE(host.engine->Host(ClientPort, HostPort));
    ASSERT_TRUE(client.engine->Join("10.0.0.1", HostPort, ClientPort));
    ASSERT_TRUE(Eventually([&] { return HostRecordState() == PEER_CONFIRMING &&
                                        client.engine->GetState() == SESSION_SNAPSHOT_COMPLETE; },
                           [&] { BothFrame(); }));

    // The client loads: its main thread sends nothing (its receive thread
    // still takes what comes), while the host plays on.
    const double silentFrom = host.engine->Clock();
    while (host.engine->Clock() - silentFrom < script.silence)
    {
        HostFrame();
        ASSERT_TRUE(StillJoined()) << "dropped " << host.engine->Clock() - silentFrom << " s into the silence";
    }
    EXPECT_GT(HostStored(), 0u);

    // Loaded: it talks again, and confirms a little later.
    const double talkFrom = host.engine->Clock();
    while (host.engine->Clock() - talkFrom < script.confirmAfter)
    {
        BothFrame();
        ASSERT_TRUE(StillJoined()) << "dropped " << host.engine->Clock() - talkFrom << " s before confirming";
    }
    client.engine->FinishedLoading(true);

    // Confirmed and in session; the stored packets drain under the host's
    // session time-out while the race goes on, and the client stays.
    ASSERT_TRUE(Eventually([&] { return HostRecordState() == PEER_IN_SESSION || !StillJoined(); },
                           [&] { BothFrame(); }));
    ASSERT_TRUE(StillJoined()) << host.debug.str() << client.debug.str().substr(0, 2000);
    EXPECT_EQ(client.engine->GetState(), SESSION_ACTIVE);
    const double confirmedAt = host.engine->Clock();
    while (host.engine->Clock() - confirmedAt < 2 * 3.0)
    {
        BothFrame();
        ASSERT_TRUE(StillJoined()) << "dropped " << host.engine->Clock() - confirmedAt
                                   << " s after confirming, " << HostStored() << " packets stored";
    }
    ASSERT_TRUE(Eventually([&] { return HostStored() < 8 || !StillJoined(); }, [&] { BothFrame(); }))
        << HostStored() << " packets still stored";
    EXPECT_TRUE(StillJoined());
    EXPECT_EQ(HostRecordState(), PEER_IN_SESSION);
}

// 8 s and 12 s of silence; 14.5 s stores more packets at 50 flushes a
// second than a cap of 512 would allow, within the 15 s loading limit.
INSTANTIATE_TEST_SUITE_P(Scripts, SlowJoin,
                         ::testing::Values(SSlowJoin{8.0, 0.3}, SSlowJoin{12.0, 1.0}, SSlowJoin{14.5, 0.3}));

TEST(SlowJoinLimits, AClientSilentBeyondTheLoadingLimitIsStillDropped)
{
    auto net = PLATFORM::CMemoryNetwork::Create();
    CEngineOnNet host{*net, HostIp};
    CEngineOnNet client{*net, ClientIp};
    HostARace(host);
    ASSERT_TRUE(host.engine->Host(ClientPort, HostPort));
    ASSERT_TRUE(client.engine->Join("10.0.0.1", HostPort, ClientPort));
    auto hostRecord = [&] {
        auto peers = host.engine->Peers();
        return peers.empty() ? -1 : peers.front().state;
    };
    ASSERT_TRUE(Eventually([&] { return hostRecord() == PEER_CONFIRMING; }, [&] {
        host.engine->Update(Frame);
        client.engine->Update(Frame);
    }));
    const double start = host.engine->Clock();
    ASSERT_TRUE(Eventually([&] { return host.engine->ClientCount() == 0; }, [&] {
        host.engine->SendMessage(Chat(std::string(230, 'x')));
        host.engine->Update(Frame);
    }));
    EXPECT_GT(host.engine->Clock() - start, 14.9);
    EXPECT_LT(host.engine->Clock() - start, 15.2);
    EXPECT_TRUE(host.Mentions("Host 10.0.0.2 Timed Out."));
    EXPECT_EQ(host.game.madeAI, std::vector<std::uint32_t>{5});
}
