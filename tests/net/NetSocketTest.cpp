// The engine over real UDP sockets: loopback addresses only, and broadcasts
// only inside a network namespace that the test makes for itself.
#include "NetTestSupport.h"

#include "core/GameLevel.h"
#include "core/ObjectManager.h"
#include "net/Network.h"
#include "platform/WindowMessages.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace NETWORK;
using namespace NETTEST;

namespace
{
// Test rig that joins one real-socket engine to the fake game and the text stream it is given by
// address, so one object is one network participant.
struct CSocketEngine
{
    // Members are destroyed in reverse order of declaration, so this one would go last by default,
    // after the game and stream it points to. Hence the explicit reset in the destructor.
    std::unique_ptr<CNetworkEngine> engine;
    CFakeGame game;
    std::ostringstream debug;

    explicit CSocketEngine(const SNetworkParams& params)
    {
        engine = std::make_unique<CNetworkEngine>(ClientPort, HostPort, params);
        engine->SetGame(&game);
        engine->SetDebugStream(debug);
        game.race = false;
    }
    // The engine goes first: it may still report to its game and its
    // debug stream as it closes.
    ~CSocketEngine() { engine.reset(); }
    // The added newline ties the text to the end of a line, but a prefix before it still matches.
    // The stream is never cleared, so a hit may date from any earlier step.
    bool Printed(const std::string& line) const { return debug.str().find(line + "\n") != std::string::npos; }
};

// Ports of our own, so that parallel test runs do not meet.
std::uint16_t TestPort(int n)
{
    // Each process gets a block of four ports, so n must stay within 0 to 3 or it runs into the
    // next block. Process 12345 gives 20000 + 3345 * 4 = 33380, hence ports 33380 to 33383. The
    // highest result is 55999, which fits 16 bits.
    return static_cast<std::uint16_t>(20000 + (getpid() % 9000) * 4 + n);
}
}

TEST(NetSockets, TwoEnginesOverLoopback)
{
    const std::uint16_t hostPort = TestPort(0), clientPort = TestPort(1), discovery = TestPort(2);
    SNetworkParams hostParams;
    hostParams.bindAddress = Ip(127, 0, 0, 1);
    hostParams.broadcastAddress = Ip(127, 0, 0, 1);  // a plain loopback datagram
    hostParams.discoveryPort = discovery;
    // The client is still expected to list this host below, so switching discovery off must not
    // stop a host from announcing itself.
    hostParams.discovery = false;
    SNetworkParams clientParams;
    clientParams.bindAddress = Ip(127, 0, 0, 2);
    clientParams.discoveryPort = discovery;
    CSocketEngine host(hostParams), client(clientParams);
    host.game.level = "Loop";

    client.engine->Update(0.025);  // starts its discovery listener
    ASSERT_TRUE(host.engine->Host(clientPort, hostPort));
    // Join blocks until it is answered, and this thread updates no engine meanwhile, so the host
    // has to reply without help from its Update. The port order also differs: Host takes the
    // client port first, Join the host port first.
    ASSERT_TRUE(client.engine->Join("127.0.0.1", hostPort, clientPort));
    CWallFrames frames;
    auto step = [&] {
        // One frame time is drawn per step and shared, so both engines advance by the same amount.
        const double frame = frames.Next();
        host.engine->Update(frame);
        client.engine->Update(frame);
    };
    ASSERT_TRUE(Eventually([&] { return client.engine->GetState() == 3; }, step));
    // The peer list must not be empty for front(), which is why this follows the wait. The
    // client's distinct bind address shows that the host recorded the sender's address and not its
    // own.
    EXPECT_EQ(host.engine->Peers().front().address, "127.0.0.2");

    client.engine->SendMessage(Chat("over the wire"));
    host.engine->SendMessage(Chat("and back"));
    ASSERT_TRUE(Eventually([&] { return host.Printed("over the wire") && client.Printed("and back"); }, step));
    ASSERT_TRUE(Eventually([&] { return client.engine->ServerCount() == 1; }, step));
    SServerInfo info;
    client.engine->GetServerInfo(0, info);
    EXPECT_EQ(info.GetAddress(), "127.0.0.1");
    EXPECT_EQ(info.GetLevelName(), "Loop");
    // Only one client has joined, so the expected 2 includes the host itself.
    EXPECT_EQ(info.GetNumPlayers(), 2);

    client.engine->Disconnect();
    ASSERT_TRUE(Eventually([&] { return host.engine->ClientCount() == 0; }, step));
    // The client's port is free again at once: its receive thread is gone.
    ASSERT_TRUE(client.engine->Join("127.0.0.1", hostPort, clientPort));
    host.engine->Disconnect();
}

TEST(NetSockets, JoinToAnAddressWhereNobodyHostsFailsAfterTwoSeconds)
{
    SNetworkParams params;
    params.bindAddress = Ip(127, 0, 0, 3);
    params.discovery = false;
    CSocketEngine client(params);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.engine->Join("127.0.0.77", TestPort(0), TestPort(3)));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that Join really waits for an answer instead of giving up at once; the
    // upper one leaves room for a busy machine. The steady clock keeps changes of the system time
    // out of the measurement.
    EXPECT_GT(waited, 1.9);
    EXPECT_LT(waited, 4.0);
    EXPECT_EQ(client.engine->GetState(), 1);
    EXPECT_FALSE(client.engine->IsConnected());
}

TEST(NetSockets, PortInUseMakesHostFail)
{
    SNetworkParams params;
    params.bindAddress = Ip(127, 0, 0, 1);
    params.broadcastAddress = Ip(127, 0, 0, 1);
    params.discoveryPort = TestPort(2);
    params.discovery = false;
    CSocketEngine first(params), second(params);
    ASSERT_TRUE(first.engine->Host(TestPort(1), TestPort(0)));
    // Same address and port while the first engine still holds them. The failed call must leave
    // the second engine unconnected and in state 1.
    EXPECT_FALSE(second.engine->Host(TestPort(1), TestPort(0)));
    EXPECT_FALSE(second.engine->IsConnected());
    EXPECT_EQ(second.engine->GetState(), 1);
}

// Runs inside the namespace that the next test makes: the game's own ports
// and a real broadcast to 255.255.255.255.
TEST(NetNamespace, InsideNamespace)
{
    // The variable is set only by the script in DiscoveryAndJoinByBroadcast. In an ordinary run
    // this test would use fixed ports and broadcast on the machine's real network.
    if (!std::getenv("TT_NET_NAMESPACE"))
        GTEST_SKIP() << "runs only inside the namespace of NetNamespace.DiscoveryAndJoinByBroadcast";
    CSocketEngine host(SNetworkParams{}), listener(SNetworkParams{});
    host.game.level = "Namespace Ring";
    host.engine->SetMaxPlayers(4);
    host.engine->SetMaxTeams(2);
    listener.engine->Update(0.025);
    ASSERT_TRUE(host.engine->Host(ClientPort, HostPort));
    CWallFrames frames;
    auto step = [&] {
        const double frame = frames.Next();
        host.engine->Update(frame);
        listener.engine->Update(frame);
    };
    // Both counts must reach 1: the host hears its own broadcast too, and two engines in one
    // process can listen for announcements side by side.
    ASSERT_TRUE(Eventually([&] { return listener.engine->ServerCount() == 1 && host.engine->ServerCount() == 1; },
                           step));
    SServerInfo info;
    listener.engine->GetServerInfo(0, info);
    // This is the address the script gives to tt0, the link that carries the default route and so
    // the broadcast.
    EXPECT_EQ(info.GetAddress(), "10.99.0.1");
    EXPECT_EQ(info.GetLevelName(), "Namespace Ring");
    EXPECT_EQ(info.GetMaxPlayers(), 4);

    ASSERT_TRUE(listener.engine->Join(info.GetAddress(), HostPort, ClientPort));
    listener.engine->SendMessage(Chat("found you"));
    EXPECT_TRUE(Eventually([&] { return host.Printed("found you"); }, step));
}

// The game's own tree inside the namespace: the manager's "Network" node
// hosts through its command, announces the current level, prints a
// client's chat on the debug stream, and Escape on a race leaves the session.
TEST(NetNamespace, InsideNamespaceTheManagerHosts)
{
    if (!std::getenv("TT_NET_NAMESPACE"))
        GTEST_SKIP() << "runs only inside the namespace of NetNamespace.DiscoveryAndJoinByBroadcast";
    CScopedTempDir dir("netmanager");
    auto write = [](const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the manager reads it. Paths are relative, so the working directory must not change in
        // between.
        std::ofstream(path) << text;
    };
    write("data/setup.dat", "[x]\n[unused]\n[data/levels.obt]\n[Race]\n");
    // RaceNet has to be listed beside Race: the join at the end switches to the announced name
    // plus "Net", and would find no level without it.
    write("data/levels.obt", "[MLV [LVL [BAS \"Main Menu\" N A] \"\" \"data/menu/o.obt\" \"\" 0 ] ]\n"
                             "[RLV [LVL [BAS \"Race\" N A] \"\" \"data/race/o.obt\" \"\" 1 ] (8 4) ]\n"
                             "[RLV [LVL [BAS \"RaceNet\" N A] \"\" \"data/race/o.obt\" \"\" 1 ] (8 4) ]\n");
    write("data/menu/o.obt", "[BAS \"Menu Page\" N A]\n");
    write("data/race/o.obt", "[BAS \"Game World\" N A]\n\t[BAS \"Ground Map\" N A]\n\t\t[BAS \"Terrain\" N A]\n");
    CObjectManager::SOptions headless;
    headless.createWindow = false;
    auto* manager = new CObjectManager("data/setup.dat", headless);
    auto* network = dynamic_cast<NETWORK::CNetwork*>(manager->FindChild("Network"));
    ASSERT_NE(network, nullptr);
    ASSERT_EQ(manager->mNetwork, network);
    PumpUntilLevelLoaded(manager);
    // Drops what loading printed, because the next check compares the whole text and not just a
    // part.
    TakeDebugText();
    EXPECT_TRUE(network->Command("host"));
    EXPECT_EQ(TakeDebugText(), "Hosting a network session\n");

    CSocketEngine client(SNetworkParams{});
    std::string seen;
    CWallFrames frames;
    auto step = [&] {
        manager->Update();
        client.engine->Update(frames.Next());
        // Taking the text also empties it, so it is gathered here; otherwise a chat line that
        // arrived in one step would be lost by the next.
        seen += TakeDebugText();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    client.engine->Update(0.025);
    ASSERT_TRUE(Eventually([&] { return client.engine->ServerCount() == 1; }, step));
    SServerInfo info;
    client.engine->GetServerInfo(0, info);
    EXPECT_EQ(info.GetLevelName(), "Race");
    ASSERT_TRUE(client.engine->Join("127.0.0.1", HostPort, ClientPort));
    client.engine->SendMessage(Chat("hello, manager"));
    EXPECT_TRUE(Eventually([&] { return seen.find("hello, manager\n") != std::string::npos; }, step));

    PLATFORM::SMessage escape;
    escape.message = PLATFORM::WM_KEYDOWN;
    escape.wParam = 27;
    manager->ProcessMessage(escape);
    EXPECT_FALSE(network->Connected());
    // The manager has to be out of its session before the second half, where another engine hosts
    // on the same HostPort.
    EXPECT_TRUE(Eventually([&] { return client.engine->GetState() == 1; }, step));

    // Now the game joins a host: it switches to the host's level with "Net"
    // appended, applies the snapshot once that level has loaded, and confirms.
    CSocketEngine host(SNetworkParams{});
    host.game.sendWorld = [&] {
        CNetMessage level(MSG_LEVEL_NAME);
        level.SetS32(0, 1);
        // Length 5 is the four letters of "Race" plus the terminating zero.
        level.SetData(1, "Race", 5);
        host.engine->SendMessage(level);
    };
    int applied = 0;
    // The hook always reports success and counts its calls, so the check for exactly 1 below also
    // catches a snapshot applied twice.
    NETWORK::CNetwork::SetSnapshotHooks({nullptr, [&] { return ++applied > 0; }});
    ASSERT_TRUE(host.engine->Host(ClientPort, HostPort));
    EXPECT_TRUE(network->Command("join 127.0.0.1"));
    EXPECT_NE(TakeDebugText().find("Joined: 127.0.0.1"), std::string::npos);
    auto hostStep = [&] {
        manager->Update();
        host.engine->Update(frames.Next());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // The emptiness test must come first, since front() on an empty list is undefined. State 0 on
    // the host's side is the sign that the client's confirmation arrived.
    EXPECT_TRUE(Eventually([&] { return !host.engine->Peers().empty() && host.engine->Peers().front().state == 0; },
                           hostStep));
    EXPECT_EQ(manager->CurrentLevelName(), "RaceNet");
    EXPECT_EQ(network->State(), 0);
    EXPECT_EQ(applied, 1);
    // The hooks are static and the lambda refers to the local counter, so they must be cleared
    // before this function returns.
    NETWORK::CNetwork::SetSnapshotHooks({});
    delete manager;
    TakeDebugText();
}

TEST(NetNamespace, DiscoveryAndJoinByBroadcast)
{
    // A trial run of a harmless command finds out whether namespaces may be created, so that a
    // lack of rights skips the test rather than failing it.
    if (std::system("unshare -n true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "network namespaces are not permitted here (unshare -n failed)";
    // Resolved here because inside the script /proc/self would mean the shell, not this test
    // program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // A new namespace starts with loopback down and no other link, so the script builds a veth
    // pair and routes through it. The filter matches both InsideNamespace tests but not this one,
    // which would otherwise start itself again. The text is later wrapped in double quotes, so it
    // must contain none.
    const std::string script =
        "ip link set lo up && ip link add tt0 type veth peer name tt1 && "
        "ip addr add 10.99.0.1/24 dev tt0 && ip link set tt0 up && ip link set tt1 up && "
        "ip route add default dev tt0 && "
        "TT_NET_NAMESPACE=1 exec '" + self + "' --gtest_filter=NetNamespace.InsideNamespace*";
    const std::string logPath =
        (std::filesystem::temp_directory_path() / ("tt_namespace_" + std::to_string(getpid()) + ".log")).string();
    const std::string command = "timeout 120 unshare -n sh -c \"" + script + "\" > '" + logPath + "' 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream log(logPath);
    const std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // "Cannot" excuses the run only if no test had started; once one has, its failure is reported.
    if (output.find("Cannot") != std::string::npos && output.find("[ RUN") == std::string::npos)
        GTEST_SKIP() << "could not set up the namespace's links: " << output;
    std::filesystem::remove(logPath);
    EXPECT_EQ(rc, 0) << output;
    // Skipped tests also exit with 0, so the count proves that both really ran. Another test
    // matching the filter would need a new number here.
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
}
