#include "NetTestSupport.h"

#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <future>

using namespace NETWORK;
using namespace NETTEST;

namespace
{
const std::uint32_t HostIp = Ip(10, 0, 0, 1);
const std::uint32_t ClientIp = Ip(10, 0, 0, 2);
// Seconds of engine time per step: 40 updates make one second, so a 3 s time-out takes about 120
// of them.
const double Frame = 0.025;

// A host and one client on the memory network.
struct CSession
{
    // Declared first because the initializers of both engines dereference it.
    std::shared_ptr<PLATFORM::CMemoryNetwork> net = PLATFORM::CMemoryNetwork::Create();
    CEngineOnNet host{*net, HostIp};
    CEngineOnNet client{*net, ClientIp};

    CSession()
    {
        // Cars are handed out from the front: the first client gets 5, and 6 stays with the AI as
        // a car the client does not own.
        host.game.cars = {5, 6};
        // Runs when the host asks the game for its world, and feeds the level name back through
        // the host's own queue. The lambda holds this, so a session must stay where it was built.
        host.game.sendWorld = [this] {
            CNetMessage level(MSG_LEVEL_NAME);
            level.SetS32(0, 1);
            // The length is explicit because the text has a zero inside: 10 characters, the zero
            // and 4 of junk make 15 bytes.
            level.SetData(1, "Test Track\0junk", 15);  // the name ends at its zero
            host.engine->SendMessage(level);
        };
    }

    // One frame of each side, then both have handled what the other sent.
    void Step()
    {
        host.engine->Update(Frame);
        client.engine->Update(Frame);
        WaitHandled(*net, {HostIp, ClientIp});
    }

    // The condition is tested before the first step, so one that already holds costs no engine
    // time.
    bool Until(const std::function<bool()>& done) { return Eventually(done, [this] { Step(); }); }

    // The state of the first client as the host sees it. With no client it is -1, so a wait for
    // state 0 cannot succeed on an empty list.
    int HostRecordState() const
    {
        auto peers = host.engine->Peers();
        return peers.empty() ? -1 : peers.front().state;
    }

    // Brings both sides to state 0 with car 5 held by the client. It is a void method and not part
    // of the constructor because the ASSERT macros return from the function they stand in.
    void JoinAndApply()
    {
        ASSERT_TRUE(host.engine->Host(ClientPort, HostPort));
        ASSERT_TRUE(client.engine->Join("10.0.0.1", HostPort, ClientPort));
        ASSERT_TRUE(Until([&] { return client.engine->GetState() == 5; }));
        client.engine->FinishedLoading(true);
        ASSERT_TRUE(Until([&] { return HostRecordState() == 0; }));
    }
};
}

TEST(NetworkEngine, JoinSnapshotChatControlsAndLeave)
{
    CSession s;
    ASSERT_TRUE(s.host.engine->Host(ClientPort, HostPort));
    EXPECT_TRUE(s.host.engine->IsServer());
    EXPECT_EQ(s.host.engine->GetState(), 0);
    // Nothing steps the host during this call, so the accept has to come from the host's receiving
    // side alone. The spaces around the address must not matter.
    ASSERT_TRUE(s.client.engine->Join(" 10.0.0.1 ", HostPort, ClientPort));
    EXPECT_EQ(s.client.engine->GetState(), 2);
    EXPECT_EQ(s.host.engine->ClientCount(), 1);

    // Snapshot: begin, level name, the car, end; the client switches to the
    // network variant and waits for its level.
    ASSERT_TRUE(s.Until([&] { return s.client.engine->GetState() == 5; }));
    // The name was cut at its zero, leaving "Test Track", before "Net" was appended. A single
    // entry also shows that the switch was asked for once.
    ASSERT_EQ(s.client.game.switched, std::vector<std::string>{"Test TrackNet"});
    EXPECT_EQ(s.HostRecordState(), 5);
    EXPECT_EQ(s.host.engine->Peers().front().playerId, 5u);
    EXPECT_TRUE(s.client.engine->HasMessage(5, MSG_PLAYER_ASSIGNMENT));
    // Half a second of engine time (20 steps of 0.025) in which the client must neither leave
    // state 5 nor apply the snapshot, because its level has not been reported as loaded.
    for (int i = 0; i < 20; ++i)
        s.Step();
    EXPECT_EQ(s.client.engine->GetState(), 5);
    EXPECT_EQ(s.client.game.processed, 0);

    s.client.engine->FinishedLoading(true);
    ASSERT_TRUE(s.Until([&] { return s.HostRecordState() == 0; }));
    EXPECT_EQ(s.client.engine->GetState(), 0);
    EXPECT_EQ(s.client.game.processed, 1);

    // Chat goes both ways and loses its control characters.
    s.client.engine->SendMessage(Chat("hello\x01 host"));
    s.host.engine->SendMessage(Chat("hello client"));
    ASSERT_TRUE(s.Until([&] { return s.host.Printed("hello host") && s.client.Printed("hello client"); }));
    // A sender does not print its own chat line; only the receiving side does.
    EXPECT_FALSE(s.client.Printed("hello host"));

    // The host takes controls only for the car it gave this client.
    s.client.engine->SendMessage(Controls(6, 1));
    // Of the three controls messages only this car's should survive, and the next one for the same
    // car replaces this one, so the host ends up with a single message whose flags are 3.
    s.client.engine->SendMessage(Controls(5, 1));
    s.client.engine->SendMessage(Controls(5, 3));  // merges with the one before
    ASSERT_TRUE(s.Until([&] { return s.host.engine->HasMessage(5, MSG_CONTROLS); }));
    CNetMessage got;
    ASSERT_TRUE(s.host.engine->PopMessage(5, got, AnyMessageType));
    EXPECT_EQ(got.GetS32(1), 3);
    // Ten more steps give a refused or unmerged message the chance to turn up before its absence
    // is checked.
    for (int i = 0; i < 10; ++i)
        s.Step();
    EXPECT_FALSE(s.host.engine->HasMessage(5, MSG_CONTROLS));
    EXPECT_FALSE(s.host.engine->HasMessage(6, MSG_CONTROLS));

    // Leaving: the host hears the goodbye and gives the car back to the AI.
    s.client.engine->Disconnect();
    // The client is out as soon as Disconnect returns, while the host learns of it from a datagram
    // and has to be waited for.
    EXPECT_EQ(s.client.engine->GetState(), 1);
    EXPECT_FALSE(s.client.engine->IsConnected());
    ASSERT_TRUE(s.Until([&] { return s.host.engine->ClientCount() == 0; }));
    EXPECT_TRUE(s.host.Printed("Host 10.0.0.2 Disconnected."));
    EXPECT_EQ(s.host.game.madeAI, std::vector<std::uint32_t>{5});
    // Losing its last client does not end the host's own session.
    EXPECT_TRUE(s.host.engine->IsConnected());
}

// The client must notice the goodbye, fall back to state 1 and release its network players exactly
// once.
TEST(NetworkEngine, HostLeavingEndsTheClientSession)
{
    CSession s;
    s.JoinAndApply();
    s.host.engine->Disconnect();
    ASSERT_TRUE(s.Until([&] { return s.client.engine->GetState() == 1; }));
    EXPECT_FALSE(s.client.engine->IsConnected());
    EXPECT_TRUE(s.client.Printed("Host 10.0.0.1 Disconnected."));
    EXPECT_EQ(s.client.game.released, 1);
}

TEST(NetworkEngine, SilentPeersTimeOut)
{
    {
        // The host drops a silent client after 3 s and its car goes back to the AI.
        CSession s;
        s.JoinAndApply();
        s.net->SetFilter([](PLATFORM::CMemoryNetwork::SDatagram& d) { return d.from.ip != ClientIp; });
        // Datagrams already on their way are taken before the silence begins.
        ASSERT_TRUE(WaitHandled(*s.net, {HostIp, ClientIp}));
        const double start = s.host.engine->Clock();
        ASSERT_TRUE(s.Until([&] { return s.host.engine->ClientCount() == 0; }));
        EXPECT_GT(s.host.engine->Clock() - start, 2.9);
        EXPECT_LT(s.host.engine->Clock() - start, 3.2);
        EXPECT_TRUE(s.host.Printed("Host 10.0.0.2 Timed Out."));
        EXPECT_EQ(s.host.game.madeAI, std::vector<std::uint32_t>{5});
        // And the client, hearing nothing either, gives up on the host.
        s.net->SetFilter([](PLATFORM::CMemoryNetwork::SDatagram&) { return false; });
        ASSERT_TRUE(s.Until([&] { return s.client.engine->GetState() == 1; }));
        EXPECT_TRUE(s.client.Printed("Host 10.0.0.1 Timed Out."));
        EXPECT_EQ(s.client.game.released, 1);
        EXPECT_FALSE(s.client.engine->IsConnected());
    }
    {
        // A client still loading its level may be silent for 15 s.
        CSession s;
        ASSERT_TRUE(s.host.engine->Host(ClientPort, HostPort));
        ASSERT_TRUE(s.client.engine->Join("10.0.0.1", HostPort, ClientPort));
        ASSERT_TRUE(s.Until([&] { return s.HostRecordState() == 5 && s.client.engine->GetState() == 5; }));
        s.net->SetFilter([](PLATFORM::CMemoryNetwork::SDatagram& d) { return d.from.ip != ClientIp; });
        ASSERT_TRUE(WaitHandled(*s.net, {HostIp, ClientIp}));
        const double start = s.host.engine->Clock();
        while (s.host.engine->Clock() - start < 10.0)
            s.host.engine->Update(Frame);
        EXPECT_EQ(s.host.engine->ClientCount(), 1);
        ASSERT_TRUE(Eventually([&] { return s.host.engine->ClientCount() == 0; },
                               [&] { s.host.engine->Update(Frame); }));
        EXPECT_GT(s.host.engine->Clock() - start, 14.9);
    }
}

TEST(NetworkEngine, AClientGivesUpOnItsHostWithoutAGoodbye)
{
    // A host declared gone hears nothing more from the client.
    CSession s;
    s.JoinAndApply();
    std::atomic<int> goodbyes{0};
    s.net->SetFilter([&](PLATFORM::CMemoryNetwork::SDatagram& d) {
        CNetPacket p;
        if (d.from.ip == ClientIp && CNetPacket::Parse(d.bytes.data(), d.bytes.size(), p) &&
            p.Header().Type() == PACKET_DISCONNECT)
            ++goodbyes;
        return d.from.ip != HostIp;
    });
    ASSERT_TRUE(WaitHandled(*s.net, {HostIp, ClientIp}));
    ASSERT_TRUE(Eventually([&] { return s.client.engine->GetState() == 1; },
                           [&] { s.client.engine->Update(Frame); }));
    EXPECT_TRUE(s.client.Printed("Host 10.0.0.1 Timed Out."));
    EXPECT_EQ(goodbyes.load(), 0);

    // One that leaves by its own choice still says goodbye.
    CSession t;
    t.JoinAndApply();
    t.net->SetFilter([&](PLATFORM::CMemoryNetwork::SDatagram& d) {
        CNetPacket p;
        if (d.from.ip == ClientIp && CNetPacket::Parse(d.bytes.data(), d.bytes.size(), p) &&
            p.Header().Type() == PACKET_DISCONNECT)
            ++goodbyes;
        return true;
    });
    t.client.engine->Disconnect();
    EXPECT_EQ(goodbyes.load(), 3);
}

TEST(NetworkEngine, AClientLoadingTheHostsLevelWaitsForTheLoadingTimeOut)
{
    // An idle host sends nothing while the client loads; the client allows
    // it the same 15 s as the host allows the client.
    CSession s;
    ASSERT_TRUE(s.host.engine->Host(ClientPort, HostPort));
    ASSERT_TRUE(s.client.engine->Join("10.0.0.1", HostPort, ClientPort));
    ASSERT_TRUE(s.Until([&] { return s.client.engine->GetState() == 5 && s.HostRecordState() == 5; }));
    s.net->SetFilter([](PLATFORM::CMemoryNetwork::SDatagram& d) { return d.from.ip != HostIp; });
    ASSERT_TRUE(WaitHandled(*s.net, {HostIp, ClientIp}));
    const double start = s.client.engine->Clock();
    while (s.client.engine->Clock() - start < 10.0)
        s.client.engine->Update(Frame);
    EXPECT_EQ(s.client.engine->GetState(), 5);
    // The session clock restarts with the disconnect: note it before each step.
    double silent = 0.0;
    ASSERT_TRUE(Eventually([&] { return s.client.engine->GetState() == 1; }, [&] {
        silent = s.client.engine->Clock() - start;
        s.client.engine->Update(Frame);
    }));
    EXPECT_GT(silent, 14.9);
    EXPECT_LT(silent, 15.2);
    EXPECT_TRUE(s.client.Printed("Host 10.0.0.1 Timed Out."));
}

TEST(NetworkEngine, ASnapshotThatCannotBeAppliedEndsTheJoinInTheMenus)
{
    CSession s;
    // The fake game refuses the world update. Joining and loading still succeed, so the failure
    // shows only after FinishedLoading.
    s.client.game.processOk = false;
    ASSERT_TRUE(s.host.engine->Host(ClientPort, HostPort));
    ASSERT_TRUE(s.client.engine->Join("10.0.0.1", HostPort, ClientPort));
    ASSERT_TRUE(s.Until([&] { return s.client.engine->GetState() == 5; }));
    s.client.engine->FinishedLoading(true);
    ASSERT_TRUE(s.Until([&] { return s.client.engine->GetState() == 1; }));
    EXPECT_TRUE(s.client.Printed("Failed to process world update! Disconnecting!"));
    EXPECT_EQ(s.client.game.returnedToMenu, 1);
    EXPECT_FALSE(s.client.engine->IsConnected());
    // The client's exit reaches the host as well, which drops its record and returns car 5 to the
    // AI.
    ASSERT_TRUE(s.Until([&] { return s.host.engine->ClientCount() == 0; }));
    EXPECT_EQ(s.host.game.madeAI, std::vector<std::uint32_t>{5});
}

TEST(NetworkEngine, AConsoleHostAnnouncesItsLevelsLimits)
{
    auto net = PLATFORM::CMemoryNetwork::Create();
    CEngineOnNet host(*net, HostIp, true);
    CEngineOnNet listener(*net, ClientIp, true);
    // A limit that isn't negative makes HostedLevelLimits return true, which tells the engine that
    // the two values count.
    host.game.levelPlayers = 6;
    host.game.levelTeams = 4;
    host.engine->TakeLimitsFromLevel();
    ASSERT_TRUE(host.engine->Host(ClientPort, HostPort));
    listener.engine->Update(Frame);
    // 81 steps of 0.025 s come to 2.025 s, just past the 2 s at which the host announces. The
    // listener was updated once beforehand and isn't stepped again, so it lists the server without
    // another Update.
    for (int i = 0; i < 81; ++i)
        host.engine->Update(Frame);
    ASSERT_TRUE(Eventually([&] { return listener.engine->ServerCount() == 1; }));
    SServerInfo info;
    ASSERT_TRUE(listener.engine->GetServerInfo(0, info));
    EXPECT_EQ(info.GetMaxPlayers(), 6);
    EXPECT_EQ(info.GetMaxTeams(), 4);

    // Without a hosted race level the limits stay as they were set.
    CEngineOnNet menu(*net, Ip(10, 0, 0, 3));
    menu.engine->SetMaxTeams(3);
    menu.engine->TakeLimitsFromLevel();
    EXPECT_EQ(menu.engine->GetMaxTeams(), 3);
    EXPECT_EQ(menu.engine->GetMaxPlayers(), 8);
}

TEST(NetworkEngine, JoinsThatMustFail)
{
    {
        // No AI car left: the client is told to leave instead of the host failing.
        CSession s;
        // With a race on and no cars, AssignCarToPeer returns false. Join itself still succeeds,
        // because the accept is sent before a car is looked for.
        s.host.game.cars.clear();
        ASSERT_TRUE(s.host.engine->Host(ClientPort, HostPort));
        ASSERT_TRUE(s.client.engine->Join("10.0.0.1", HostPort, ClientPort));
        ASSERT_TRUE(s.Until([&] { return s.client.engine->GetState() == 1; }));
        EXPECT_EQ(s.host.engine->ClientCount(), 0);
        // The client never held a car, so there is none to give back.
        EXPECT_TRUE(s.host.game.madeAI.empty());
        EXPECT_TRUE(s.client.game.switched.empty());
    }
    {
        // Without a race there is no car to give, and none is needed.
        CSession s;
        // Without a race AssignCarToPeer succeeds and hands out 0, which stands for no car.
        s.host.game.race = false;
        // No level name goes out, so the client has nothing to load and is expected in state 3
        // instead of 5.
        s.host.game.sendWorld = nullptr;
        ASSERT_TRUE(s.host.engine->Host(ClientPort, HostPort));
        ASSERT_TRUE(s.client.engine->Join("10.0.0.1", HostPort, ClientPort));
        ASSERT_TRUE(s.Until([&] { return s.HostRecordState() == 5; }));
        EXPECT_EQ(s.host.engine->Peers().front().playerId, 0u);
        EXPECT_TRUE(s.Until([&] { return s.client.engine->GetState() == 3; }));
        EXPECT_FALSE(s.client.engine->HasMessage(4, MSG_PLAYER_ASSIGNMENT));
        // When such a client goes silent, no car goes to the AI in its name.
        s.net->SetFilter([](PLATFORM::CMemoryNetwork::SDatagram& d) { return d.from.ip != ClientIp; });
        ASSERT_TRUE(Eventually([&] { return s.host.engine->ClientCount() == 0; },
                               [&] { s.host.engine->Update(Frame); }));
        EXPECT_TRUE(s.host.game.madeAI.empty());
    }
    {
        // With a player limit of 2 the second client gets no answer, and its
        // Join gives up after about 2 s.
        CSession s;
        // The limit counts the host as a player, so 2 leaves room for one client.
        s.host.engine->SetMaxPlayers(2);
        ASSERT_TRUE(s.host.engine->Host(ClientPort, HostPort));
        ASSERT_TRUE(s.client.engine->Join("10.0.0.1", HostPort, ClientPort));
        CEngineOnNet second(*s.net, Ip(10, 0, 0, 3));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(second.engine->Join("10.0.0.1", HostPort, ClientPort));
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Join blocks on real time and not on the stepped clock, so this is measured with
        // steady_clock. The upper bound leaves room for a slow machine.
        EXPECT_GT(waited, 1.9);
        EXPECT_LT(waited, 4.0);
        EXPECT_EQ(second.engine->GetState(), 1);
        EXPECT_EQ(s.host.engine->ClientCount(), 1);
    }
    {
        // An accept from anyone but the host being joined is not taken, and
        // a bad address fails at once.
        auto net = PLATFORM::CMemoryNetwork::Create();
        CEngineOnNet client(*net, ClientIp);
        // Port 0 leaves this peer without a socket: it can send but must not call Receive.
        CRawPeer impostor(*net, Ip(10, 0, 0, 66), 0);
        std::atomic<bool> joining{true};
        // Join blocks the test's thread, so the false accepts come from a second one, every 5 ms
        // for as long as Join waits.
        std::thread spam([&] {
            while (joining)
            {
                impostor.Send(Packet(PACKET_JOIN_ACCEPT, 42, 1), ClientIp, ClientPort);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // EXPECT and not ASSERT: returning here would destroy a thread that has not been joined,
        // which ends the process.
        EXPECT_FALSE(client.engine->Join("10.0.0.1", HostPort, ClientPort));
        // The flag has to fall before the join below, or the loop would never finish.
        joining = false;
        spam.join();
        EXPECT_EQ(client.engine->GetState(), 1);

        const auto start = std::chrono::steady_clock::now();
        // 300 does not fit an octet. Both calls together must take under 0.5 s, well short of the
        // 2 s wait, so neither can have waited for an answer.
        EXPECT_FALSE(client.engine->Join("10.0.0.300", HostPort, ClientPort));
        EXPECT_FALSE(client.engine->Join("", HostPort, ClientPort));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    }
}

namespace
{
// A host engine and a client played by hand.
struct CHandClient
{
    std::shared_ptr<PLATFORM::CMemoryNetwork> net = PLATFORM::CMemoryNetwork::Create();
    CEngineOnNet host{*net, HostIp};
    CRawPeer peer{*net, ClientIp, ClientPort};
    std::uint16_t session = 0;

    CHandClient()
    {
        host.game.cars = {7};
        EXPECT_TRUE(host.engine->Host(ClientPort, HostPort));
        peer.Send(Packet(PACKET_JOIN_REQUEST, 0, 1), HostIp, HostPort);
        CNetPacket accept;
        EXPECT_TRUE(peer.Receive(accept));
        EXPECT_EQ(accept.Header().Type(), PACKET_JOIN_ACCEPT);
        EXPECT_TRUE(accept.Header().FromHost());
        session = accept.Header().SessionId();
        // The host sends its accept a few times over while it handles the
        // request; every copy is in before what follows.
        EXPECT_TRUE(WaitHandled(*net, {HostIp}));
        // Let the host build the snapshot, so the hand client owns car 7.
        for (int i = 0; i < 3; ++i)
            host.engine->Flush();
        peer.ReceiveAll();
    }

    // prev is the sequence of the reliable packet before this one, or 0 when there is none. It
    // lets the host see a gap: 12 with prev 11 has to wait if 11 has not come.
    void SendReliable(std::uint16_t seq, std::uint16_t prev, const std::string& text)
    {
        CNetPacket p = Packet(PACKET_DATA, session, seq, prev);
        p.AddMessage(Chat(text));
        peer.Send(p, HostIp, HostPort);
    }

    // The chat lines on the host's incoming list once it has handled
    // everything sent to it.
    std::vector<std::string> Delivered()
    {
        EXPECT_TRUE(WaitHandled(*net, {HostIp}));
        std::vector<std::string> out;
        CNetMessage m;
        while (host.engine->PopMessage(1, m, MSG_CHAT))
            out.push_back(m.Element(0));
        return out;
    }
};
}

TEST(NetworkEngine, ReliablePacketsAreDeliveredOnceAndInOrder)
{
    CHandClient c;
    // 10, 12, 11: 12 waits until 11 has come.
    c.SendReliable(10, 0, "a");
    c.SendReliable(12, 11, "c");
    // The receive thread parks it in its own time; a loaded machine may take
    // longer than any fixed pause.
    EXPECT_TRUE(Eventually([&] { return c.host.engine->Peers().front().parked == 1u; }));
    c.SendReliable(12, 11, "c");  // parked once only
    c.SendReliable(11, 10, "b");
    EXPECT_EQ(c.Delivered(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(c.host.engine->Peers().front().parked, 0u);

    // Copies that come again, the first one included, are not delivered twice.
    c.SendReliable(10, 0, "a");
    c.SendReliable(11, 10, "b");
    c.SendReliable(13, 12, "d");
    EXPECT_EQ(c.Delivered(), std::vector<std::string>{"d"});

    // The flush acknowledges the last one delivered.
    c.host.engine->Flush();
    auto packets = c.peer.ReceiveAll();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.back().Header().Acknowledgement(), 13);
}

TEST(NetworkEngine, SequencesSurviveTheWrap)
{
    CHandClient c;
    c.SendReliable(65534, 0, "1");
    c.SendReliable(65535, 65534, "2");
    c.SendReliable(2, 1, "4");
    c.SendReliable(1, 65535, "3");
    EXPECT_EQ(c.Delivered(), (std::vector<std::string>{"1", "2", "3", "4"}));

    // Unreliable states after the wrap are fresh, older ones stale.
    auto controls = [&](std::uint16_t seq, int flags) {
        CNetPacket p = Packet(PACKET_DATA, c.session, seq);
        p.AddMessage(Controls(7, flags));
        c.peer.Send(p, HostIp, HostPort);
    };
    controls(3, 30);
    controls(65000, 99);  // before the wrap: stale
    controls(4, 40);
    std::vector<int> got;
    ASSERT_TRUE(WaitHandled(*c.net, {HostIp}));
    CNetMessage m;
    while (c.host.engine->PopMessage(7, m, MSG_CONTROLS))
        got.push_back(m.GetS32(1));
    EXPECT_EQ(got, (std::vector<int>{30, 40}));
}

TEST(NetworkEngine, ReliableDeliveryHoldsAfterALongReliableSilence)
{
    // Every flush takes a sequence number: 33 000 flushes with nothing
    // reliable put the next reliable packet more than half the number space
    // past the last one delivered, on either side of the session.
    for (const bool fromClient : {true, false})
    {
        CSession s;
        s.JoinAndApply();
        // The same checks run in both directions, with sender and receiver trading places in the
        // second round.
        CEngineOnNet& sender = fromClient ? s.client : s.host;
        CEngineOnNet& receiver = fromClient ? s.host : s.client;
        sender.engine->SendMessage(Chat("before the silence"));
        ASSERT_TRUE(s.Until([&] { return receiver.Printed("before the silence"); }));
        // The first line must be acknowledged before the silence; otherwise the flushes below
        // would keep resending it and the stretch would not be free of reliable packets.
        ASSERT_TRUE(s.Until([&] { return sender.engine->Peers().front().unacknowledged == 0; }));
        // Flush uses up sequence numbers without advancing the clock. As many updates would be 825
        // s of engine time, far past the time-outs. 33000 exceeds 32768, half of the 16-bit range.
        for (int i = 0; i < 33000; ++i)
            sender.engine->Flush();
        sender.engine->SendMessage(Chat("after the silence"));
        EXPECT_TRUE(s.Until([&] { return receiver.Printed("after the silence"); })) << fromClient;
        // Acknowledged, and only then dropped from the resend list.
        EXPECT_TRUE(s.Until([&] { return sender.engine->Peers().front().unacknowledged == 0; })) << fromClient;
    }
}

TEST(NetworkEngine, HostFiltersWhatClientsMaySend)
{
    CHandClient c;
    CNetPacket p = Packet(PACKET_DATA, c.session, 20);
    p.AddMessage(Controls(7, 1));
    p.AddMessage(Controls(4, 1));  // another player's car
    CNetMessage state(MSG_OBJECT_STATE);
    state.SetS32(0, 7);
    p.AddMessage(state);
    CNetMessage hit(MSG_TURRET_TEAM);
    hit.SetS32(0, 12);
    p.AddMessage(hit);
    p.AddMessage(Chat("ok"));
    c.peer.Send(p, HostIp, HostPort);
    // A stale unreliable packet and one with the wrong session change nothing.
    CNetPacket stale = Packet(PACKET_DATA, c.session, 19);
    stale.AddMessage(Controls(7, 2));
    c.peer.Send(stale, HostIp, HostPort);
    CNetPacket foreign = Packet(PACKET_DATA, static_cast<std::uint16_t>(c.session + 1), 30);
    foreign.AddMessage(Controls(7, 3));
    c.peer.Send(foreign, HostIp, HostPort);
    // A machine that never joined is not heard at all.
    CRawPeer stranger(*c.net, Ip(10, 0, 0, 9), 0);
    CNetPacket strange = Packet(PACKET_DATA, c.session, 40, 0);
    strange.AddMessage(Chat("let me in"));
    stranger.Send(strange, HostIp, HostPort);

    EXPECT_EQ(c.Delivered(), std::vector<std::string>{"ok"});
    CNetMessage m;
    ASSERT_TRUE(c.host.engine->PopMessage(7, m, MSG_CONTROLS));
    EXPECT_EQ(m.GetS32(1), 1);
    EXPECT_FALSE(c.host.engine->PopMessage(7, m, AnyMessageType));
    EXPECT_FALSE(c.host.engine->HasMessage(4, AnyMessageType));
    EXPECT_FALSE(c.host.engine->HasMessage(12, AnyMessageType));
}

TEST(NetworkEngine, MalformedDatagramsChangeNothing)
{
    CHandClient c;
    std::vector<std::vector<unsigned char>> junk = {
        {},
        {0x1D, 0xE1},
        std::vector<unsigned char>(17, 0),
        std::vector<unsigned char>(3000, 0xFF),
    };
    CNetPacket good = Packet(PACKET_DATA, c.session, 50, 0);
    good.AddMessage(Chat("x"));
    unsigned char buffer[MaxPacketSize];
    const size_t size = good.Serialize(buffer, sizeof buffer);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    auto longer = bytes;
    longer[5] += 1;
    junk.push_back(longer);
    auto badType = bytes;
    badType[18] = 31;
    junk.push_back(badType);
    auto badString = bytes;
    badString[19] = 200;
    junk.push_back(badString);
    for (const auto& j : junk)
        c.peer.SendBytes(j, HostIp, HostPort);
    c.peer.SendBytes(bytes, HostIp, HostPort);
    EXPECT_EQ(c.Delivered(), std::vector<std::string>{"x"});
}

TEST(NetworkEngine, ReliablePacketsAreResentUntilAcknowledged)
{
    // The engine is the client here; the test plays the host.
    auto net = PLATFORM::CMemoryNetwork::Create();
    CEngineOnNet client(*net, ClientIp);
    CRawPeer host(*net, HostIp, HostPort);
    // Join blocks until an accept comes, so it runs on another thread while this one plays the
    // host.
    auto joined = std::async(std::launch::async, [&] { return client.engine->Join("10.0.0.1", HostPort, ClientPort); });
    CNetPacket request;
    ASSERT_TRUE(host.Receive(request));
    EXPECT_EQ(request.Header().Type(), PACKET_JOIN_REQUEST);
    // Five equal accepts stand for a repeated datagram; the four extra ones must not disturb the
    // session.
    for (int i = 0; i < 5; ++i)
        host.Send(Packet(PACKET_JOIN_ACCEPT, 321, 1), ClientIp, ClientPort);
    ASSERT_TRUE(joined.get());

    // An empty flush still carries the acknowledgement in a bare header.
    client.engine->Flush();
    auto first = host.ReceiveAll();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Header().SessionId(), 321);
    EXPECT_FALSE(first[0].Header().HasReliable());
    EXPECT_EQ(first[0].Size(), HeaderSize);

    client.engine->SendMessage(Chat("one"));
    client.engine->Flush();
    client.engine->Flush();
    auto sent = host.ReceiveAll();
    // The reliable packet goes with both flushes; the second also sends its
    // own bare header first.
    ASSERT_EQ(sent.size(), 3u);
    // Kept for three checks: the resent copy has the same number, the acknowledgement names it,
    // and the next reliable packet gives it as its predecessor.
    const std::uint16_t reliableSeq = sent[0].Sequence();
    EXPECT_TRUE(sent[0].Header().HasReliable());
    // Nothing reliable was sent before it, hence 0.
    EXPECT_EQ(sent[0].Header().PreviousReliable(), 0);
    EXPECT_FALSE(sent[1].Header().HasReliable());
    EXPECT_EQ(sent[2].Sequence(), reliableSeq);

    CNetPacket ack = Packet(PACKET_DATA, 321, 2, 0, reliableSeq);
    host.Send(ack, ClientIp, ClientPort);
    // No update or flush is needed: taking in the acknowledgement clears the resend list.
    ASSERT_TRUE(Eventually([&] { return client.engine->Peers().front().unacknowledged == 0; }));
    client.engine->SendMessage(Chat("two"));
    client.engine->Flush();
    auto after = host.ReceiveAll();
    // A single packet means that "one" is no longer resent alongside "two".
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].Reliable(0).Element(0), "two");
    EXPECT_EQ(after[0].Header().PreviousReliable(), reliableSeq);

    // A host that never acknowledges is dropped although it keeps talking.
    for (std::uint16_t seq = 3; client.engine->GetState() != 1 && seq < 1000; ++seq)
    {
        // Each packet has a fresh sequence but acknowledges 0, so "two" stays open while the host
        // is plainly not silent. Only the missing acknowledgement can end the session, within at
        // most 997 steps or about 25 s of engine time.
        host.Send(Packet(PACKET_DATA, 321, seq), ClientIp, ClientPort);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        client.engine->Update(Frame);
    }
    EXPECT_EQ(client.engine->GetState(), 1);
    EXPECT_TRUE(client.Printed("Host 10.0.0.1 Timed Out."));
}

TEST(NetworkEngine, FlushSendsAtMostOnePacketOfMessages)
{
    CHandClient c;
    // Takes 3 bytes, 1 of text and 2 around it, so the queue comes to 3087 bytes.
    c.host.engine->SendMessage(Chat(std::string(1, 'x')));
    for (int i = 0; i < 12; ++i)
        c.host.engine->SendMessage(Chat(std::string(255, 'a' + i)));  // 257 bytes each, 3084 in all
    c.host.engine->Flush();
    auto packets = c.peer.ReceiveAll();
    ASSERT_FALSE(packets.empty());
    size_t total = 0;
    for (const CNetPacket& p : packets)
    {
        EXPECT_LT(p.Size(), MaxPacketSize);
        total += p.ReliableCount();
    }
    // The first flush must leave part of the queue behind, and the second has to clear the rest.
    EXPECT_GT(c.host.engine->OutgoingCount(), 0u);
    c.host.engine->Flush();
    EXPECT_EQ(c.host.engine->OutgoingCount(), 0u);
    (void)total;
}

TEST(NetworkEngine, OutgoingStatesMergePerObject)
{
    auto net = PLATFORM::CMemoryNetwork::Create();
    CEngineOnNet e(*net, HostIp);
    // 8000 states for the 8 objects 4 to 11. Each replaces the waiting one for its object, so the
    // queue stays at 8 however many frames go by without a flush.
    for (int frame = 0; frame < 1000; ++frame)
        for (int car = 4; car < 12; ++car)
        {
            CNetMessage state(MSG_OBJECT_STATE);
            state.SetS32(0, car);
            state.SetFloat(1, static_cast<float>(frame));
            e.engine->SendMessage(state);
        }
    EXPECT_EQ(e.engine->OutgoingCount(), 8u);
    // Chat is not merged even when the text is the same: 8 states and 2 lines make 10.
    e.engine->SendMessage(Chat("a"));
    e.engine->SendMessage(Chat("a"));
    EXPECT_EQ(e.engine->OutgoingCount(), 10u);
}

TEST(NetworkEngine, DiscoveryListsAgesAndCapsServers)
{
    auto net = PLATFORM::CMemoryNetwork::Create();
    PLATFORM::CManualClock clock;
    clock.Set(100.0);
    // The clock is shared by the whole process. The inner block makes sure both engines are gone
    // before it is put back and the local clock object ends.
    PLATFORM::SetClock(&clock);
    {
        CEngineOnNet host(*net, HostIp, true);
        CEngineOnNet listener(*net, ClientIp, true);
        host.game.level = "Dust\x07 Bowl";
        host.engine->SetMaxPlayers(4);
        host.engine->SetMaxTeams(2);
        ASSERT_TRUE(host.engine->Host(ClientPort, HostPort));
        listener.engine->Update(Frame);
        // The host announces after 2 s of game time; both listeners hear it.
        for (int i = 0; i < 81; ++i)
            host.engine->Update(Frame);
        ASSERT_TRUE(Eventually([&] { return listener.engine->ServerCount() == 1 && host.engine->ServerCount() == 1; }));
        SServerInfo info;
        ASSERT_TRUE(listener.engine->GetServerInfo(0, info));
        EXPECT_EQ(info.GetAddress(), "10.0.0.1");
        EXPECT_EQ(info.GetLevelName(), "Dust Bowl");
        EXPECT_EQ(info.GetMaxPlayers(), 4);
        EXPECT_EQ(info.GetMaxTeams(), 2);
        EXPECT_EQ(info.GetNumPlayers(), 1);
        // Only index 0 exists. A failed query also clears the result, so the address from the call
        // before must be gone.
        EXPECT_FALSE(listener.engine->GetServerInfo(1, info));
        EXPECT_EQ(info.GetAddress(), "");

        // Ageing runs on the monotonic clock, not on the session clock that
        // restarts with every disconnect.
        host.engine->Disconnect();
        // The manual clock still reads 100, so the entry's age is 0 and it stays. After the
        // advance its age is 5 s, above the 4.5 allowed, and it goes.
        listener.engine->PruneServers(4.5);
        EXPECT_EQ(listener.engine->ServerCount(), 1);
        clock.Advance(5.0);
        listener.engine->PruneServers(4.5);
        EXPECT_EQ(listener.engine->ServerCount(), 0);

        // Strangers flood the list: it stops at 64 entries.
        for (int i = 0; i < 80; ++i)
        {
            CRawPeer other(*net, Ip(10, 0, 1, i), 0);
            CNetPacket p = Packet(PACKET_ANNOUNCEMENT, 1, 1);
            p.AddMessage(CNetMessage(MSG_SERVER_INFO));
            other.Send(p, PLATFORM::BroadcastAddress, DiscoveryPort);
        }
        ASSERT_TRUE(Eventually([&] { return listener.engine->ServerCount() == 64; }));
    }
    PLATFORM::SetClock(nullptr);
}

TEST(NetworkEngine, DiscoveryListenerCanBeRestarted)
{
    // A reload destroys the engine and builds a new one on the same port.
    auto net = PLATFORM::CMemoryNetwork::Create();
    for (int round = 0; round < 2; ++round)
    {
        // Ends with each round, which has to free the discovery port for the next engine. The
        // second one starts with an empty list, so its count of 1 comes from its own listener.
        CEngineOnNet e(*net, HostIp, true);
        e.engine->Update(Frame);
        CRawPeer host(*net, Ip(10, 0, 0, 8), 0);
        CNetPacket p = Packet(PACKET_ANNOUNCEMENT, 1, 1);
        p.AddMessage(CNetMessage(MSG_SERVER_INFO));
        host.Send(p, PLATFORM::BroadcastAddress, DiscoveryPort);
        EXPECT_TRUE(Eventually([&] { return e.engine->ServerCount() == 1; }));
    }
}

TEST(NetworkEngine, AnUnreachablePeerDoesNotStarveTheOthers)
{
    // Sends to one address fail, as to a machine whose network has gone.
    struct CFailingTransport : PLATFORM::IUdpTransport
    {
        std::unique_ptr<PLATFORM::IUdpTransport> inner;
        std::uint32_t unreachable = 0;
        std::unique_ptr<PLATFORM::IUdpSocket> Bind(std::uint32_t ip, std::uint16_t port, bool reuse,
                                                   std::string& error) override
        {
            return inner->Bind(ip, port, reuse, error);
        }
        bool Send(const void* data, size_t size, const PLATFORM::SNetAddress& to, bool broadcast,
                  std::string& error) override
        {
            if (to.ip == unreachable)
            {
                error = "sendto: Network is unreachable";
                return false;
            }
            return inner->Send(data, size, to, broadcast, error);
        }
    };
    auto net = PLATFORM::CMemoryNetwork::Create();
    CFailingTransport transport;
    transport.inner = net->CreateTransport(HostIp);
    transport.unreachable = Ip(10, 0, 0, 2);
    SNetworkParams params;
    params.transport = &transport;
    params.discovery = false;
    // The game and the debug stream outlive the engine, whose leaving at the
    // end writes a line about the peer it cannot reach.
    CFakeGame game;
    game.race = false;
    std::ostringstream debug;
    CNetworkEngine host(ClientPort, HostPort, params);
    host.SetGame(&game);
    host.SetDebugStream(debug);
    ASSERT_TRUE(host.Host(ClientPort, HostPort));

    CRawPeer gone(*net, Ip(10, 0, 0, 2), ClientPort);
    CRawPeer here(*net, Ip(10, 0, 0, 3), ClientPort);
    gone.Send(Packet(PACKET_JOIN_REQUEST, 0, 1), HostIp, HostPort);
    ASSERT_TRUE(Eventually([&] { return host.ClientCount() == 1; }));
    here.Send(Packet(PACKET_JOIN_REQUEST, 0, 1), HostIp, HostPort);
    CNetPacket accept;
    ASSERT_TRUE(here.Receive(accept));
    ASSERT_EQ(host.ClientCount(), 2);
    ASSERT_TRUE(WaitHandled(*net, {HostIp}));
    here.ReceiveAll();

    host.Flush();
    host.Flush();
    auto packets = here.ReceiveAll();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.front().Header().Type(), PACKET_SNAPSHOT);
}
