/*
 * Drives two network nodes over an in-memory network through their text commands, and checks both
 * the replies and the connection state. Replies come back through the debug stream, which both
 * nodes write to, so a helper drains it right after each command to tie the text to that command.
 * A chat line only joins the sender's outgoing queue at first; it shows up once both nodes have
 * been updated.
 */
#include "NetTestSupport.h"

#include "core/DebugStream.h"
#include "core/GameTimer.h"
#include "net/Network.h"

#include <gtest/gtest.h>

using namespace NETTEST;

namespace
{
struct NetworkFacade : ::testing::Test
{
    std::shared_ptr<PLATFORM::CMemoryNetwork> net = PLATFORM::CMemoryNetwork::Create();
    std::unique_ptr<PLATFORM::IUdpTransport> hostTransport = net->CreateTransport(Ip(10, 0, 0, 1));
    std::unique_ptr<PLATFORM::IUdpTransport> clientTransport = net->CreateTransport(Ip(10, 0, 0, 2));
    TIMER::CGameTimer* timer = nullptr;
    NETWORK::CNetwork* host = nullptr;
    NETWORK::CNetwork* client = nullptr;

    void SetUp() override
    {
        // Drops text left by earlier tests, which would otherwise show up in the first reply
        // compared.
        CORE::DrainDebugStream();
        timer = new TIMER::CGameTimer("World Timer");
        timer->SetValue(0.025);
        host = Make(hostTransport.get());
        client = Make(clientTransport.get());
    }
    // The nodes hold raw transport pointers. The transports are fixture members, destroyed only
    // after this has run, so they outlive both nodes.
    void TearDown() override
    {
        delete client;
        delete host;
        delete timer;
        CORE::DrainDebugStream();
    }

    // The caller owns the returned node and must delete it before its transport goes.
    static NETWORK::CNetwork* Make(PLATFORM::IUdpTransport* transport)
    {
        NETWORK::SNetworkParams params;
        params.transport = transport;
        params.discovery = false;
        return new NETWORK::CNetwork("Network", OBJECT_TYPE_NONE, NETWORK::HostPort, NETWORK::ClientPort, params);
    }

    // Runs the command and returns what it wrote.
    static std::string Run(NETWORK::CNetwork* node, const std::string& line, bool expect = true)
    {
        // The result tells whether the command was recognised, not whether it worked: a failed
        // join still gives true, while an unknown word gives false and writes nothing.
        EXPECT_EQ(node->Command(line), expect) << line;
        return CORE::DrainDebugStream();
    }
};
}

TEST_F(NetworkFacade, CommandsAndTheirReplies)
{
    const std::string help = "Available commands:\njoin X.X.X.X\nhost\ndisconnect\nsay \"MESSAGE\"\n";
    EXPECT_EQ(Run(client, "help"), help);
    EXPECT_EQ(Run(client, "?"), help);
    EXPECT_EQ(Run(client, "pause", false), "");
    EXPECT_EQ(Run(client, "frobnicate now", false), "");
    EXPECT_TRUE(client->IsActive());

    // "say" without a quoted text sends nothing and says nothing.
    EXPECT_EQ(Run(client, "say hello"), "");
    EXPECT_EQ(Run(client, "say \"unclosed"), "");
    EXPECT_EQ(client->Engine().OutgoingCount(), 0u);
    // Text after the closing quote does not stop the message, and it is queued even though the
    // client has joined nobody.
    EXPECT_EQ(Run(client, "say \"two words\" and more"), "");
    EXPECT_EQ(client->Engine().OutgoingCount(), 1u);

    // A bad address fails at once, without the two-second wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(client, "join 10.0.0.256"), "Failed to join: 10.0.0.256\n");
    EXPECT_EQ(Run(client, "join"), "Failed to join: \n");
    EXPECT_EQ(Run(client, "join host.example"), "Failed to join: host.example\n");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    EXPECT_EQ(Run(client, "disconnect"), "Disconnected\n");
}

TEST_F(NetworkFacade, HostJoinSayAndDisconnect)
{
    EXPECT_EQ(Run(host, "host"), "Hosting a network session\n");
    EXPECT_TRUE(host->Server());
    EXPECT_TRUE(host->Connected());
    // The spaces around the address are not part of it, as the reply shows.
    EXPECT_EQ(Run(client, "join   10.0.0.1  "), "Joined: 10.0.0.1\n");
    EXPECT_TRUE(client->Connected());
    EXPECT_FALSE(client->Server());

    EXPECT_EQ(Run(client, "say \"hello from the client\""), "");
    std::string seen;
    // Each drain empties the stream, so the text is gathered over the passes until the message
    // turns up.
    EXPECT_TRUE(Eventually([&] { return seen.find("hello from the client\n") != std::string::npos; }, [&] {
        host->Update();
        client->Update();
        WaitHandled(*net, {Ip(10, 0, 0, 1), Ip(10, 0, 0, 2)});
        seen += CORE::DrainDebugStream();
    }));

    EXPECT_EQ(Run(client, "disconnect"), "Disconnected\n");
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(client->State(), 1);

    // A second host on the same machine cannot have the port, and says why
    // in the console.
    std::unique_ptr<PLATFORM::IUdpTransport> sameMachine = net->CreateTransport(Ip(10, 0, 0, 1));
    NETWORK::CNetwork* other = Make(sameMachine.get());
    EXPECT_EQ(Run(other, "host"), "Error opening the game socket on port 8004: bind: Address already in use\n"
                                  "Failed to host a network session\n");
    EXPECT_FALSE(other->Connected());
    // Must go before sameMachine, which is destroyed at the end of the scope.
    delete other;
}
