// A LAN race between two worlds. The host and the client each run the whole
// game on the test track, headless and on a driven clock, in a process of
// its own: the object manager, the id manager, the team tables and the
// physics engine are one per process, as on two machines. They talk over
// real UDP on loopback ports the kernel hands out for this run (no
// discovery; the host's announcements go to a loopback port the test
// holds), and step in turn, each waiting until every datagram the other
// side has sent is handled, so the race is the same on every run however
// loaded the machine is.
#include "NetTestSupport.h"

#include "core/GameLevel.h"
#include "core/IDManager.h"
#include "core/ObjectManager.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "gameplay/RaceState.h"
#include "gameplay/Teams.h"
#include "gameplay/TurretBehavior.h"
#include "input/Input.h"
#include "net/Network.h"
#include "physics/RigidBody.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "render/HeightMap.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <bit>
#include <cmath>
#include <csignal>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace NETTEST;

namespace
{
// Every frame takes the longest frame time the world timer allows, exactly
// the same value on both sides.
constexpr double ClockStep = 0.05;
constexpr std::uint32_t HostIp = 0x7F000001u;    // 127.0.0.1
constexpr std::uint32_t ClientIp = 0x7F000002u;  // 127.0.0.2
constexpr const char* HostAddress = "127.0.0.1";

// A UDP socket on a port the kernel chose on that address: held, it is the
// sink of the host's announcements; closed, its port is free for an engine
// (the kernel hands the next caller another).
class CLoopbackSocket
{
public:
    explicit CLoopbackSocket(std::uint32_t ip)
    {
        mFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(ip);
        socklen_t size = sizeof address;
        if (mFd < 0 || ::bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        mPort = ntohs(address.sin_port);
    }
    ~CLoopbackSocket()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    CLoopbackSocket(const CLoopbackSocket&) = delete;
    CLoopbackSocket& operator=(const CLoopbackSocket&) = delete;
    std::uint16_t Port() const { return mPort; }

private:
    int mFd = -1;
    std::uint16_t mPort = 0;
};

std::uint16_t FreePort(std::uint32_t ip)
{
    return CLoopbackSocket(ip).Port();
}

// The real sockets, counting the datagrams this side sent to each address
// and those its receive thread has finished handling (it has when it asks
// for the next one), so that each side can wait for every datagram of the
// other side's last frame before it runs its next.
class CCountingSocket : public PLATFORM::IUdpSocket
{
public:
    CCountingSocket(std::unique_ptr<PLATFORM::IUdpSocket> real, std::atomic<std::uint64_t>& handled)
        : mReal(std::move(real)), mHandled(handled)
    {
    }
    PLATFORM::TReceiveResult Receive(void* buffer, size_t capacity, size_t& size, PLATFORM::SNetAddress& from,
                                     int timeoutMs) override
    {
        if (mHolding)
            ++mHandled;
        const PLATFORM::TReceiveResult result = mReal->Receive(buffer, capacity, size, from, timeoutMs);
        mHolding = result == PLATFORM::TReceiveResult::Datagram;
        return result;
    }
    void Wake() override { mReal->Wake(); }
    const std::string& Error() const override { return mReal->Error(); }

private:
    std::unique_ptr<PLATFORM::IUdpSocket> mReal;
    std::atomic<std::uint64_t>& mHandled;
    bool mHolding = false;
};

class CCountingTransport : public PLATFORM::IUdpTransport
{
public:
    explicit CCountingTransport(std::uint32_t ip) : mReal(PLATFORM::CreateSocketTransport(ip)) {}
    std::unique_ptr<PLATFORM::IUdpSocket> Bind(std::uint32_t ip, std::uint16_t port, bool reuse,
                                               std::string& error) override
    {
        std::unique_ptr<PLATFORM::IUdpSocket> real = mReal->Bind(ip, port, reuse, error);
        return real ? std::make_unique<CCountingSocket>(std::move(real), mHandled) : nullptr;
    }
    bool Send(const void* data, size_t size, const PLATFORM::SNetAddress& to, bool broadcast,
              std::string& error) override
    {
        const bool sent = mReal->Send(data, size, to, broadcast, error);
        std::lock_guard<std::mutex> lock(mMutex);
        if (sent)
            ++mSent[(std::uint64_t(to.ip) << 16) | to.port];
        return sent;
    }
    std::uint64_t SentTo(std::uint32_t ip, std::uint16_t port) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mSent.find((std::uint64_t(ip) << 16) | port);
        return found == mSent.end() ? 0 : found->second;
    }
    // Waits (in real time) until that many datagrams have been handled.
    bool AwaitHandled(std::uint64_t count) const
    {
        return Eventually([&] { return mHandled >= count; }, {}, PatienceSeconds);
    }

private:
    std::unique_ptr<PLATFORM::IUdpTransport> mReal;
    std::atomic<std::uint64_t> mHandled{0};
    mutable std::mutex mMutex;
    std::map<std::uint64_t, std::uint64_t> mSent;
};

// Lines between the two processes over a socket pair.
class CChannel
{
public:
    explicit CChannel(int fd) : mFd(fd) {}
    ~CChannel() { ::close(mFd); }
    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;

    bool Send(const std::string& line)
    {
        const std::string text = line + "\n";
        for (size_t sent = 0; sent < text.size();)
        {
            const ssize_t n = ::send(mFd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // The next line; false when the other side is gone or silent too long.
    bool Receive(std::string& line, double seconds = PatienceSeconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;)
        {
            const size_t end = mBuffer.find('\n');
            if (end != std::string::npos)
            {
                line = mBuffer.substr(0, end);
                mBuffer.erase(0, end + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{mFd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char chunk[65536];
            const ssize_t n = ::recv(mFd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            mBuffer.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int mFd;
    std::string mBuffer;
};

// ------------------------------------------------------------ race state

std::string Bits(float value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(value));
    return text;
}

float FromBits(const std::string& text)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)));
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    return out;
}

// What both sides must agree on, taken the same way on each.
struct SRaceState
{
    // Per car: position, the body's X and Y axes, "Team", 1 when it has a
    // driver (only a driver sends the car's pose).
    std::map<std::string, std::vector<float>> cars;
    // Per turret: "Team", then its alignment shares.
    std::map<std::string, std::vector<float>> turrets;
    // Per pad: 1 while it shows.
    std::map<std::string, std::vector<float>> pads;
    // Per team: red, green, blue, painted cells.
    std::vector<std::vector<float>> teams;
    // The local player's car and its "Minutes", "Seconds", "Milliseconds".
    std::map<std::string, std::vector<float>> clock;
    // Shots and splats in the world.
    int shots = 0;

    std::map<std::string, std::map<std::string, std::vector<float>>*> Tables()
    {
        return {{"car", &cars}, {"turret", &turrets}, {"pad", &pads}, {"clock", &clock}};
    }

    std::vector<std::string> ToLines()
    {
        std::vector<std::string> lines;
        for (auto& [kind, table] : Tables())
            for (const auto& [name, values] : *table)
            {
                std::string line = kind + "\t" + name;
                for (float v : values)
                    line += "\t" + Bits(v);
                lines.push_back(line);
            }
        for (const std::vector<float>& team : teams)
        {
            std::string line = "team\t-";
            for (float v : team)
                line += "\t" + Bits(v);
            lines.push_back(line);
        }
        lines.push_back("shots\t" + std::to_string(shots));
        return lines;
    }

    void FromLine(const std::string& line)
    {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 2)
            return;
        if (f[0] == "shots")
        {
            shots = std::stoi(f[1]);
            return;
        }
        std::vector<float> values;
        for (size_t i = 2; i < f.size(); ++i)
            values.push_back(FromBits(f[i]));
        if (f[0] == "team")
            teams.push_back(values);
        else if (Tables().count(f[0]))
            (*Tables()[f[0]])[f[1]] = values;
    }
};

// Paint shots, turret shots and their splats (not the templates they are cloned from).
bool IsShot(const std::string& name)
{
    return name.rfind("Paint", 0) == 0 && name != "Paint Map" && name != "Paint Particle System" &&
           name.find("Template") == std::string::npos;
}

SRaceState TakeState()
{
    SRaceState state;
    const ID::CIDManager& ids = ID::CIDManager::Instance();
    CBaseObject* world = reinterpret_cast<CBaseObject*>(BEHAVIOR::RACE::GameWorld());
    for (CBaseObject* c = world ? world->mChild : nullptr; c; c = c->mNext)
    {
        auto* object = dynamic_cast<CWorldObject*>(c);
        if (!object)
            continue;
        const std::uint32_t id = ID::GetIDFromName(object->mName);
        const float team = object->mFlags.count("Team") ? object->mFlags["Team"] : -1.0f;
        if (IsShot(object->mName))
            ++state.shots;
        else if (id != 0 && ids.IsPlayer(id))
        {
            std::vector<float>& car = state.cars[object->mName];
            car = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
            if (const PHYSICS::CRigidBody* body = BEHAVIOR::RACE::BodyOf(object))
                for (int column : {0, 1})
                    for (int row = 0; row < 3; ++row)
                        car.push_back(body->mOrientation.At(row, column));
            car.push_back(team);
            car.push_back(BEHAVIOR::FindDriverBehavior(object) ? 1.0f : 0.0f);
        }
        else if (id != 0 && ids.IsTurret(id))
        {
            std::vector<float>& turret = state.turrets[object->mName];
            turret = {team};
            for (const char* key : {"MainTurret", "FireRateBonusTurret", "NumShotsBonusTurret"})
                if (auto* behavior = dynamic_cast<BEHAVIOR::CTurretBehavior*>(object->GetBehavior(key)))
                    for (float share : behavior->GetAlignment())
                        turret.push_back(share);
        }
        else if (object->mName.find("Pad") != std::string::npos)
            state.pads[object->mName] = {object->IsVisible() ? 1.0f : 0.0f};
    }
    for (int t = 0; t < BEHAVIOR::GetTeamCount(); ++t)
    {
        const BEHAVIOR::TColor colour = BEHAVIOR::GetTeamColor(t);
        state.teams.push_back(
            {colour.x, colour.y, colour.z, static_cast<float>(BEHAVIOR::gTeamCoverage.GetCount(t))});
    }
    if (CWorldObject* local = ids.GetLocalPlayer())
        state.clock[local->mName] = {local->mFlags["Minutes"], local->mFlags["Seconds"],
                                     local->mFlags["Milliseconds"]};
    return state;
}

// Every vertex of the paint map: red, green, blue, amount, height.
std::vector<float> TakePaint()
{
    std::vector<float> out;
    if (const GRAPHICS::COHeightMap* paint = BEHAVIOR::RACE::PaintMap())
        for (size_t v = 0; v < paint->mColors.size() && v < paint->mVertices.size(); ++v)
            out.insert(out.end(), {paint->mColors[v].x, paint->mColors[v].y, paint->mColors[v].z,
                                   paint->mColors[v].w, paint->mVertices[v].y});
    return out;
}

// ------------------------------------------------------------ one world

// A whole game on its own copy of the runtime tree. The test track's
// computer cars stand (no AI driver) and its main turrets start without a
// team (a turret with a team fires without end), so that once the two
// driven cars stop nothing moves or paints any more and both worlds can
// settle.
class CRaceWorld
{
public:
    CRaceWorld(const std::string& tag, const std::string& firstLevel, std::uint32_t ip, std::uint16_t announcePort)
        : mDir(tag), mTransport(ip)
    {
        CopyRuntimeTree(mDir.Path(), firstLevel);
        ReplaceInFile("data/levels/track/objects.obt", "/EasyAI\"", "\"");
        ReplaceInFile("data/levels/track/objects.obt", "TurretAssignTeam[0-9]/MainTurret",
                      "TurretAssignTeamNeutral/MainTurret");
        PLATFORM::SetClock(&mClock);
        CObjectManager::SOptions headless;
        headless.createWindow = false;
        mManager = new CObjectManager("data/setup.dat", headless);
        UseOwnNetworkNode(ip, announcePort);
        // The console seeds the generator from the clock: one race every run.
        PLATFORM::Srand(1);
    }
    ~CRaceWorld()
    {
        delete CObjectManager::sManager;
        PLATFORM::SetClock(nullptr);
        TakeDebugText();
    }
    CRaceWorld(const CRaceWorld&) = delete;
    CRaceWorld& operator=(const CRaceWorld&) = delete;

    void Frame()
    {
        WaitWhileLoading();
        mClock.Advance(ClockStep);
        mManager->Update();
    }
    // The level loader reads in real time; the game's clock stands still
    // meanwhile (the manager's turns take no time), and the other side
    // waits for this one.
    void WaitWhileLoading()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(PatienceSeconds);
        while (mManager->mLoading && std::chrono::steady_clock::now() < until)
        {
            mManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool InRace(const std::string& level)
    {
        for (int i = 0; i < 10 && !(mManager->CurrentLevelName() == level && mManager->mCurrentLevel &&
                                    mManager->mCurrentLevel->IsLoaded());
             ++i)
            Frame();
        return mManager->CurrentLevelName() == level && mManager->mCurrentLevel->IsLoaded();
    }
    NETWORK::CNetwork& Node() { return *mNode; }

    CWorldObject* Car(std::uint32_t id) const { return ID::CIDManager::Instance().GetPlayer(id); }
    // The car the player here drives takes its controls from the script.
    void Drive(std::uint32_t controls)
    {
        CWorldObject* car = ID::CIDManager::Instance().GetLocalPlayer();
        BEHAVIOR::CDriverBehavior* driver = BEHAVIOR::FindDriverBehavior(car);
        if (!driver)
            return;
        if (driver->GetInput() != &mScript)
            driver->SetInput(&mScript);
        BEHAVIOR::UnpackControls(controls, mScript.mControls);
    }
    // Waits (in real time) until a message of that type for that object is in.
    const CCountingTransport& Transport() const { return mTransport; }

private:
    // The network node on this run's loopback address, without discovery;
    // the host's announcements go to a loopback port the test holds.
    void UseOwnNetworkNode(std::uint32_t ip, std::uint16_t announcePort)
    {
        NETWORK::SNetworkParams params;
        params.bindAddress = ip;
        params.broadcastAddress = HostIp;
        params.discoveryPort = announcePort;
        params.discovery = false;
        params.transport = &mTransport;
        mNode = new NETWORK::CNetwork("Network", OBJECT_TYPE_NONE, NETWORK::HostPort, NETWORK::ClientPort, params);
        mNode->SetDeletable(false);
        CBaseObject* old = mManager->mNetwork;
        old->LinkAfter(mNode);
        old->Unlink();
        delete old;
        mManager->mNetwork = mNode;
    }

    CScopedTempDir mDir;
    // Outlives the manager, whose network node sends through it.
    CCountingTransport mTransport;
    PLATFORM::CManualClock mClock;
    CObjectManager* mManager = nullptr;
    NETWORK::CNetwork* mNode = nullptr;
    INPUT::CVirtualInput mScript{"Script"};
};

struct SPorts
{
    std::uint16_t host = 0;
    std::uint16_t client = 0;
    std::uint16_t announce = 0;
};

// ------------------------------------------------------------ the client

// The child process: the client's world, stepped by the host's process.
// Commands: "join"; "frame WORD COUNT": once COUNT datagrams of the host are
// handled, one frame with the client's car driven by the control word WORD
// (hexadecimal); "state" (the race state, ending with "end"); "paint PATH";
// "quit". "join" and "frame" reply "ok", the session state and the count
// of datagrams sent to the host so far.
int ServeClient(CChannel& channel, const SPorts& ports)
{
    CRaceWorld world("netrace_client", "Main Menu", ClientIp, ports.announce);
    if (!world.InRace("Main Menu"))
        return channel.Send("error the main menu did not load"), 1;
    channel.Send("ready");
    auto done = [&] {
        channel.Send("ok " + std::to_string(world.Node().State()) + " " +
                     std::to_string(world.Transport().SentTo(HostIp, ports.host)));
    };
    for (std::string line; channel.Receive(line);)
    {
        std::stringstream command(line);
        std::string word;
        command >> word;
        if (word == "join")
        {
            if (world.Node().Join(HostAddress, ports.host, ports.client))
                done();
            else
                channel.Send("error the join failed");
        }
        else if (word == "frame")
        {
            std::uint32_t controls = 0;
            std::uint64_t hostSent = 0;
            command >> std::hex >> controls >> std::dec >> hostSent;
            if (!world.Transport().AwaitHandled(hostSent))
            {
                channel.Send("error the host's datagrams did not come");
                continue;
            }
            world.Drive(controls);
            world.Frame();
            done();
        }
        else if (word == "state")
        {
            for (const std::string& l : TakeState().ToLines())
                channel.Send(l);
            channel.Send("end");
        }
        else if (word == "paint")
        {
            std::string path;
            command >> path;
            const std::vector<float> paint = TakePaint();
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(paint.data()), std::streamsize(paint.size() * sizeof(float)));
            channel.Send("ok");
        }
        else if (word == "quit")
            return 0;
    }
    return 2;
}

// ------------------------------------------------------------ the script

// Control words by race frame: left 1, right 2, accelerate 4, brake 8, fire 16.
struct SControlSpan
{
    int from, to;
    std::uint32_t controls;
};

std::uint32_t ControlsAt(const std::vector<SControlSpan>& script, int frame)
{
    std::uint32_t word = 0;
    for (const SControlSpan& s : script)
        if (frame >= s.from && frame < s.to)
            word |= s.controls;
    return word;
}

constexpr std::uint32_t Left = 1, Right = 2, Accelerate = 4, Brake = 8, Fire = 16;

const std::vector<SControlSpan> HostScript = {
    {20, 200, Accelerate}, {60, 90, Left}, {150, 152, Fire}, {200, 260, Brake}};
const std::vector<SControlSpan> ClientScript = {
    {30, 190, Accelerate}, {80, 110, Right}, {120, 122, Fire}, {190, 250, Brake}};
constexpr int RaceFrames = 300;
// Both cars stand still after their scripts until nothing moves or flies.
constexpr int SettleFrames = 300;


class NetRace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ports.host = FreePort(HostIp);
        ports.client = FreePort(ClientIp);
        ASSERT_NE(ports.host, 0);
        ASSERT_NE(ports.client, 0);
        ports.announce = sink.Port();
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(pair[0]);
            int code = 3;
            {
                CChannel toHost(pair[1]);
                code = ServeClient(toHost, ports);
            }
            ::_exit(code);
        }
        ::close(pair[1]);
        channel = std::make_unique<CChannel>(pair[0]);
    }
    void TearDown() override
    {
        if (channel)
            channel->Send("quit");
        channel.reset();
        if (child > 0)
        {
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 10000 && !ended; ++i)
            {
                ended = ::waitpid(child, &status, WNOHANG) == child;
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!ended)
            {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
            }
            EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client's process failed";
        }
    }

    // A reply of the client; one that begins with "error" when none came.
    std::string Reply()
    {
        std::string line;
        if (!channel->Receive(line))
            return "error the client went silent";
        return line;
    }
    // One frame of the client once it has every datagram the host sent;
    // then the host waits for every datagram of that frame. The client's
    // session state, or -1 when the client failed.
    int ClientFrame(CRaceWorld& host, std::uint32_t controls)
    {
        char command[64];
        std::snprintf(command, sizeof command, "frame %X %llu", controls,
                      static_cast<unsigned long long>(host.Transport().SentTo(ClientIp, ports.client)));
        channel->Send(command);
        return AfterClient(host, Reply());
    }
    int AfterClient(CRaceWorld& host, const std::string& reply)
    {
        std::stringstream in(reply);
        std::string ok;
        int state = -1;
        std::uint64_t sent = 0;
        if (!(in >> ok >> state >> sent) || ok != "ok")
        {
            ADD_FAILURE() << "the client: " << reply;
            return -1;
        }
        if (!host.Transport().AwaitHandled(sent))
        {
            ADD_FAILURE() << "the client's datagrams did not come";
            return -1;
        }
        return state;
    }
    SRaceState ClientState()
    {
        SRaceState state;
        channel->Send("state");
        for (std::string line = Reply(); line != "end" && line.rfind("error", 0) != 0; line = Reply())
            state.FromLine(line);
        return state;
    }

    CLoopbackSocket sink{HostIp};
    SPorts ports;
    pid_t child = -1;
    std::unique_ptr<CChannel> channel;
};

float Distance(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += (double(a.at(i)) - b.at(i)) * (double(a.at(i)) - b.at(i));
    return static_cast<float>(std::sqrt(sum));
}

// The client applies the host's pose of its last frame and then moves its
// copy by one frame of its own physics (it runs no driving forces, and its
// copy's velocity is its own, not the host's): the poses differ by that
// frame's motion, which is up to a few units while the cars race and next
// to nothing once they stand.
struct SPoseTolerance
{
    float position;
    float axes;
};
constexpr SPoseTolerance Racing = {5.0f, 0.25f};
constexpr SPoseTolerance Standing = {0.25f, 0.1f};
// Half the frames or more the copy is closer than this: a copy that lagged
// a frame or more behind the host would be some units off nearly always.
constexpr float MedianPoseDistance = 0.25f;
constexpr size_t PoseSize = 9;
constexpr size_t DrivenField = 10;

// The distances of the driven cars.
std::vector<float> ExpectSamePoses(const SRaceState& host, const SRaceState& client, const SPoseTolerance& tolerance,
                                   const std::string& when)
{
    std::vector<float> distances;
    for (const auto& [name, car] : host.cars)
    {
        auto other = client.cars.find(name);
        if (other == client.cars.end() || other->second.size() != car.size())
        {
            ADD_FAILURE() << name << " is missing on the client " << when;
            continue;
        }
        EXPECT_EQ(other->second[PoseSize], car[PoseSize]) << name << "'s team " << when;
        // A car without a driver sends no pose: both sides' physics alone
        // move it (the standing cars here).
        if (car[DrivenField] == 0.0f)
            continue;
        distances.push_back(Distance(car, other->second, 0, 3));
        EXPECT_LE(distances.back(), tolerance.position) << name << " " << when;
        EXPECT_LE(Distance(car, other->second, 3, 6), tolerance.axes) << name << " " << when;
    }
    EXPECT_EQ(host.cars.size(), client.cars.size()) << when;
    return distances;
}

float RoundSeconds(const SRaceState& state)
{
    if (state.clock.size() != 1)
        return -1.0f;
    const std::vector<float>& t = state.clock.begin()->second;
    return t.at(0) * 60.0f + t.at(1) + t.at(2) / 1000.0f;
}

constexpr size_t PaintValues = 5;
constexpr size_t AmountValue = 3;
constexpr size_t HeightValue = 4;
// The snapshot carries colours as bytes (half a step at most off); the
// painting since moves both sides' values alike, never further apart.
constexpr float ByteStep = 1.0f / 255.0f;
}

TEST_F(NetRace, TheClientEndsTheRaceAsTheHostSeesIt)
{
    ASSERT_EQ(Reply(), "ready");
    CRaceWorld host("netrace_host", "Test Track", HostIp, ports.announce);
    ASSERT_TRUE(host.InRace("Test Track"));
    for (int i = 0; i < 10; ++i)
        host.Frame();
    ID::CIDManager& ids = ID::CIDManager::Instance();
    const std::uint32_t hostCar = ids.GetLocalPlayerID();
    ASSERT_NE(hostCar, 0u);
    ASSERT_TRUE(host.Node().Host(ports.client, ports.host));

    // The client joins from its main menu, switches to the track's network
    // variant and applies the snapshot, which streams one packet a frame.
    // The host builds it in the flush at the start of one frame, before
    // that frame paints: the paint before that frame is what the client gets.
    channel->Send("join");
    ASSERT_GE(AfterClient(host, Reply()), 0);
    std::vector<float> paintAtSnapshot;
    int joinFrames = 0;
    for (int state = -1; state != NETWORK::SESSION_ACTIVE; ++joinFrames)
    {
        ASSERT_LT(joinFrames, 2000) << "the client never applied the snapshot";
        const bool built = !host.Node().Engine().Peers().empty() &&
                           host.Node().Engine().Peers().front().state != NETWORK::PEER_ACCEPTED;
        std::vector<float> before;
        if (!built)
            before = TakePaint();
        host.Drive(0);
        host.Frame();
        if (!built)
            paintAtSnapshot = before;
        state = ClientFrame(host, 0);
        ASSERT_GE(state, 0);
    }
    const std::vector<float> paintAtJoin = TakePaint();
    std::uint32_t clientCar = 0;
    for (const NETWORK::SPeerView& peer : host.Node().Engine().Peers())
        clientCar = peer.playerId;
    ASSERT_NE(clientCar, 0u);
    ASSERT_TRUE(ids.IsNetworkPlayer(clientCar));
    ASSERT_NE(clientCar, hostCar);
    const std::string clientCarName = ids.GetPlayer(clientCar)->mName;
    const std::string hostCarName = ids.GetPlayer(hostCar)->mName;

    // The race: each side drives its own car from its script; the host
    // runs the forces of both and the client follows its poses.
    std::vector<SRaceState> hostStates;
    // The client's last frame paints what the host painted in the frame
    // before its last: the host's paint map and state as they were then are
    // what the client must end with.
    std::vector<float> hostPaint;
    std::vector<float> poseDistances;
    int hostShots = 0, clientShots = 0, hostPadsTaken = 0, clientPadsTaken = 0;
    auto padsTaken = [](const SRaceState& state) {
        int n = 0;
        for (const auto& [name, pad] : state.pads)
            n += pad.at(0) == 0.0f;
        return n;
    };
    for (int frame = 0; frame < RaceFrames + SettleFrames; ++frame)
    {
        host.Drive(ControlsAt(HostScript, frame));
        hostStates.push_back(TakeState());
        if (frame == RaceFrames + SettleFrames - 1)
            hostPaint = TakePaint();
        host.Frame();
        ASSERT_GE(ClientFrame(host, ControlsAt(ClientScript, frame)), 0) << "frame " << frame;
        // The client has just applied what the host sent in its frame before,
        // every frame.
        if (frame >= 1)
        {
            const SRaceState client = ClientState();
            const std::vector<float> d =
                ExpectSamePoses(hostStates[hostStates.size() - 2], client, Racing, "at frame " + std::to_string(frame));
            poseDistances.insert(poseDistances.end(), d.begin(), d.end());
            hostShots = std::max(hostShots, hostStates.back().shots);
            clientShots = std::max(clientShots, client.shots);
            hostPadsTaken = std::max(hostPadsTaken, padsTaken(hostStates.back()));
            clientPadsTaken = std::max(clientPadsTaken, padsTaken(client));
        }
    }
    // Both cars moved, the host's car by the host's script, the client's by
    // the controls the client sent.
    const SRaceState& hostEnd = hostStates.back();
    const SRaceState clientEnd = ClientState();
    for (const std::string& name : {hostCarName, clientCarName})
        EXPECT_GT(Distance(hostStates.front().cars.at(name), hostEnd.cars.at(name), 0, 3), 100.0f) << name;
    ExpectSamePoses(hostStates[hostStates.size() - 2], clientEnd, Standing, "at the end");
    ASSERT_FALSE(poseDistances.empty());
    std::nth_element(poseDistances.begin(), poseDistances.begin() + poseDistances.size() / 2, poseDistances.end());
    EXPECT_LE(poseDistances[poseDistances.size() / 2], MedianPoseDistance);
    // Shots flew and burst and a pad was taken on both sides, and all is
    // over on both.
    EXPECT_GT(hostShots, 0);
    EXPECT_EQ(clientShots, hostShots);
    EXPECT_GT(hostPadsTaken, 0);
    EXPECT_EQ(clientPadsTaken, hostPadsTaken);
    EXPECT_EQ(hostEnd.shots, 0);
    EXPECT_EQ(clientEnd.shots, 0);
    EXPECT_EQ(hostEnd.turrets, clientEnd.turrets);
    EXPECT_EQ(hostEnd.pads, clientEnd.pads);

    const std::string path =
        (std::filesystem::temp_directory_path() / ("tt_netrace_paint_" + std::to_string(getpid()))).string();
    channel->Send("paint " + path);
    ASSERT_EQ(Reply(), "ok");
    std::vector<float> clientPaint(hostPaint.size());
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(clientPaint.data()), std::streamsize(clientPaint.size() * sizeof(float)));
    std::filesystem::remove(path);
    ASSERT_EQ(paintAtSnapshot.size(), hostPaint.size());
    ASSERT_EQ(paintAtJoin.size(), hostPaint.size());
    int painted = 0, streamed = 0, lostToTheClient = 0, differ = 0;
    for (size_t v = 0; v < hostPaint.size() / PaintValues; ++v)
    {
        auto values = [&](const std::vector<float>& map) {
            return std::vector<float>(map.begin() + v * PaintValues, map.begin() + (v + 1) * PaintValues);
        };
        const std::vector<float> h = values(hostPaint), c = values(clientPaint);
        painted += h[AmountValue] > 0.0f;
        // Paint the host lays while the snapshot streams reaches no client.
        if (values(paintAtSnapshot) != values(paintAtJoin))
        {
            ++streamed;
            lostToTheClient += h[AmountValue] > 0.0f && c[AmountValue] == 0.0f;
            continue;
        }
        const bool paintedBefore = values(paintAtSnapshot)[AmountValue] > 0.0f;
        bool same = h[HeightValue] == c[HeightValue];
        for (size_t i = 0; i < HeightValue; ++i)
            same = same && (paintedBefore ? std::fabs(h[i] - c[i]) <= ByteStep / 2 : h[i] == c[i]);
        if (!same && ++differ <= 10)
            ADD_FAILURE() << "vertex " << v << ": host " << ::testing::PrintToString(h) << ", client "
                          << ::testing::PrintToString(c);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(painted, 200);
    // Only the two cars standing at their starts painted while the snapshot
    // streamed: a few vertices round each.
    EXPECT_LE(streamed, 16);

    // Headless, every skin is the neutral white: all teams share it and the
    // first counts every painted vertex, on the client too, save those the
    // client never heard of.
    ASSERT_EQ(hostEnd.teams.size(), clientEnd.teams.size());
    for (size_t t = 0; t < hostEnd.teams.size(); ++t)
    {
        std::vector<float> expected = hostEnd.teams[t];
        if (t == 0)
            expected[3] -= static_cast<float>(lostToTheClient);
        EXPECT_EQ(clientEnd.teams[t], expected) << "team " << t;
    }
    EXPECT_EQ(hostEnd.teams.at(0)[3], static_cast<float>(painted));

    // The client's round clock starts where the host's was when the client
    // took over, and counts down with it.
    ASSERT_EQ(clientEnd.clock.count(clientCarName), 1u);
    ASSERT_EQ(hostEnd.clock.count(hostCarName), 1u);
    EXPECT_EQ(clientEnd.clock.at(clientCarName), hostEnd.clock.at(hostCarName));
    EXPECT_LT(RoundSeconds(hostEnd), RoundSeconds(hostStates.front()));
}
