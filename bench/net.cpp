// Packets: building, serialising and parsing full packets, the bytes a
// host sends each client in a race of 8 cars at 50 flushes a second, and a
// client applying the paint map of a full join snapshot.
#include "net/NetworkEngine.h"
#include "net/WorldBlobs.h"
#include "platform/MemoryUdp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace NETWORK;

namespace
{
CNetMessage CarState(int car, float t)
{
    CNetMessage m(MSG_OBJECT_STATE);
    m.SetS32(0, car);
    for (int e = 1; e < 10; ++e)
        m.SetFloat(e, t + static_cast<float>(e));
    return m;
}

// A full packet of the kinds a race sends: car states, turret headings and
// a few reliable events, filled up to the packet limit.
CNetPacket FullPacket(int& messages)
{
    CNetPacket p;
    messages = 0;
    int i = 0;
    while (true)
    {
        CNetMessage m = (i % 4 == 3) ? CNetMessage(MSG_PAINT_BURST) : CarState(4 + i, 1.0f);
        if (i % 4 == 2)
        {
            m = CNetMessage(MSG_TURRET_HEADING);
            m.SetS32(0, 100 + i);
        }
        if (p.Size() + m.ByteSize() >= MaxPacketSize)
            break;
        p.AddMessage(m);
        ++messages;
        ++i;
    }
    return p;
}
}

static void BM_BuildPacket(benchmark::State& state)
{
    int messages = 0;
    for (auto _ : state)
    {
        CNetPacket p = FullPacket(messages);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * messages);
}
BENCHMARK(BM_BuildPacket);

static void BM_SerializePacket(benchmark::State& state)
{
    int messages = 0;
    CNetPacket p = FullPacket(messages);
    unsigned char buffer[MaxPacketSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Serialize(buffer, sizeof buffer));
    state.SetItemsProcessed(state.iterations() * messages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(p.Size()));
}
BENCHMARK(BM_SerializePacket);

static void BM_ParsePacket(benchmark::State& state)
{
    int messages = 0;
    CNetPacket p = FullPacket(messages);
    unsigned char buffer[MaxPacketSize];
    const size_t size = p.Serialize(buffer, sizeof buffer);
    CNetPacket out;
    for (auto _ : state)
        benchmark::DoNotOptimize(CNetPacket::Parse(buffer, size, out));
    state.SetItemsProcessed(state.iterations() * messages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_ParsePacket);

// One second of a race: every frame each of 8 cars queues its state (the
// game has no frame limiter, so many frames fall between flushes), and the
// host flushes 50 times to one joined client that acknowledges. Reports the
// bytes of UDP payload that the client receives per second.
static void BM_HostBytesPerClientPerSecond(benchmark::State& state)
{
    auto net = PLATFORM::CMemoryNetwork::Create();
    auto hostTransport = net->CreateTransport(0x0A000001);
    auto clientTransport = net->CreateTransport(0x0A000002);
    SNetworkParams hp, cp;
    hp.transport = hostTransport.get();
    hp.discovery = false;
    cp.transport = clientTransport.get();
    cp.discovery = false;
    std::ostringstream quiet; // outlives the engines, which may report as they close
    CNetworkEngine host(ClientPort, HostPort, hp), client(HostPort, ClientPort, cp);
    host.SetDebugStream(quiet);
    client.SetDebugStream(quiet);
    struct CHostGame : INetworkGame
    {
        CNetworkEngine* engine = nullptr;
        void SendWorldUpdates() override
        {
            CNetMessage level(MSG_LEVEL_NAME);
            level.SetString(1, std::string("Track", 6));
            engine->SendMessage(level);
        }
    } hostGame;
    struct CClientGame : INetworkGame
    {
        bool SwitchLevel(const std::string&) override { return true; }
        bool ProcessWorldUpdate() override { return true; }
    } clientGame;
    hostGame.engine = &host;
    host.SetGame(&hostGame);
    client.SetGame(&clientGame);
    host.Host(ClientPort, HostPort);
    client.Join("10.0.0.1", HostPort, ClientPort);
    for (int i = 0; i < 400 && (host.Peers().empty() || host.Peers().front().state != 0); ++i)
    {
        client.FinishedLoading(client.GetState() == 5);
        host.Update(0.025);
        client.Update(0.025);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (host.Peers().empty() || host.Peers().front().state != 0)
        state.SkipWithError("the client did not join");
    double bytes = 0;
    for (auto _ : state)
    {
        net->ClearSent();
        for (int flush = 0; flush < 50; ++flush)
        {
            for (int frame = 0; frame < 10; ++frame)
                for (int car = 4; car < 12; ++car)
                    host.SendMessage(CarState(car, static_cast<float>(frame)));
            host.Flush();
        }
        bytes = 0;
        for (const auto& d : net->Sent())
            if (d.to.ip == 0x0A000002)
                bytes += static_cast<double>(d.bytes.size());
    }
    state.counters["payload_bytes_per_s"] = bytes;
    state.counters["with_udp_ip_headers_per_s"] = bytes + 50 * 28;
}
BENCHMARK(BM_HostBytesPerClientPerSecond)->Iterations(3);

// The client's cost of applying the paint-map transfer of a 256 x 256 cell
// map (257 x 257 vertices): chunk ordering and every colour and height.
static void BM_ApplyFullPaintSnapshot(benchmark::State& state)
{
    const size_t vertices = 257 * 257;
    std::vector<float> colours(vertices * 4), heights(vertices);
    for (size_t v = 0; v < vertices; ++v)
    {
        colours[v * 4] = static_cast<float>(v % 256) / 255.0f;
        colours[v * 4 + 3] = 1.0f;
        heights[v] = static_cast<float>(v % 97);
    }
    const std::vector<SPaintChunk> chunks = BuildPaintChunks(colours, heights);
    std::vector<float> gotColours(vertices * 4), gotHeights(vertices);
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(CPaintMapReceiver(vertices).Apply(static_cast<int>(chunks.size()), chunks,
                                                                   gotColours, gotHeights, error));
    state.counters["chunks"] = static_cast<double>(chunks.size());
    size_t bytes = 0;
    for (const SPaintChunk& c : chunks)
        bytes += c.bytes.size();
    state.counters["paint_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ApplyFullPaintSnapshot)->Unit(benchmark::kMillisecond);
