// Game messages as a host takes them from a client in a race: the host's
// "Test Track" is loaded (headless, from a copy of the runtime tree) and
// hosted on the memory network, and a hand-made client has joined it,
// taken its snapshot and confirmed it, and drives one of its cars. Each
// input is the messages of one data packet from that client in wire form
// (a type byte, then that type's elements), any of types 0-26 with any
// values; the ids among them name the race's cars (the client's own first),
// turrets and world objects by small numbers (see AimAtRace). The host's
// receive thread takes the packet in (and keeps what a client may send),
// the race runs a few frames and the player lists "round" and "coverage".
// What an input did to the race stays for the next (a finding may need the
// inputs before it to replay); a client the host dropped joins again.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/RaceFuzzSupport.h"

namespace
{
// The chat line sent after each input: once it is in, so is the input.
const char* const Marker = "fuzz: input delivered";

bool NotMarker(const CNetMessage& m)
{
    return !(m.GetType() == NETWORK::MSG_CHAT && m.Element(0) == Marker);
}

class CHostWithClient
{
public:
    CHostWithClient()
        : mRace("Test Track", FUZZ::HostIp, mNet),
          mClient(mRace, *mNet, FUZZ::ClientIp, {FUZZ::HostIp, NETWORK::HostPort})
    {
        mRace.Node().Command("host");
        if (!mRace.Node().Connected() || !mRace.Node().Server())
            std::abort();
        mClient.Join();
        mRace.KeepRound();
    }

    void Take(std::vector<CNetMessage> messages)
    {
        if (!mClient.InSession())
            mClient.Join();
        mRace.RestartRound();
        FUZZ::CNetworkedRace::SIds ids = FUZZ::CNetworkedRace::Ids();
        std::stable_partition(ids.cars.begin(), ids.cars.end(),
                              [this](std::int32_t id) { return static_cast<std::uint32_t>(id) == mClient.Car(); });
        for (CNetMessage& m : messages)
            FUZZ::CNetworkedRace::AimAtRace(m, ids);
        Deliver(messages);
        mRace.Frames(3);
        FUZZ::CNetworkedRace::Listings();
        // The host's packets of those frames, acknowledged with the next input.
        mClient.Peer().Drain();
        mNet->ClearSent();
    }

private:
    void Deliver(const std::vector<CNetMessage>& messages)
    {
        mClient.Peer().Send(messages);
        CNetMessage marker(NETWORK::MSG_CHAT);
        marker.SetString(0, Marker);
        mClient.Peer().Send({marker});
        // Generous: the receive thread may wait its turn on a loaded machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        CNetMessage chat;
        for (bool in = false; !in;)
        {
            while (!in && mRace.Node().ReceiveMessage(ID::SESSION_ID, chat, NETWORK::MSG_CHAT))
                in = chat.Element(0) == Marker;
            if (in)
                break;
            if (std::chrono::steady_clock::now() > until)
                std::abort();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    std::shared_ptr<PLATFORM::CMemoryNetwork> mNet = PLATFORM::CMemoryNetwork::Create();
    FUZZ::CNetworkedRace mRace;
    FUZZ::CWireClient mClient;
};
}

// The race is made before the inputs run, so that its loading (slow on a
// busy machine) never counts against an input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ::TheGame<CHostWithClient>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CHostWithClient& host = FUZZ::TheGame<CHostWithClient>();
    host.Take(FUZZ::ReadMessages(data, size, NotMarker));
    FUZZ::DrainDebugText();
    return 0;
}
