// The sound engine over the real audio system: OpenAL's null device, and its
// wave writer to show that an effect and the music come out.
#include "sound/Playlist.h"
#include "tests/platform/AudioTestSupport.h"
#include "tests/sound/SoundTestSupport.h"

#include <chrono>
#include <thread>

using namespace TTTEST;
using V = MATH::SVector3<float>;

namespace
{
// Initialising this global runs the lambda before main's tests, so the driver is chosen before an
// engine opens a device. A child process keeps the driver its parent passed in.
const bool gDriverChosen = [] {
    if (!std::getenv("TT_AUDIO_CHILD"))
        setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();

// False when the variable is unset, as in an ordinary run.
bool ChildIs(const char* role)
{
    const char* c = std::getenv("TT_AUDIO_CHILD");
    return c && std::string(c) == role;
}

// The fixture's files, but with the real generated sounds.
struct RealSoundFixture : SoundFixture
{
    void SetUp() override
    {
        SoundFixture::SetUp();
        // Must follow the base SetUp, so that the empty factory has the last word and the fake is
        // not used.
        PLATFORM::SetAudioSystemFactory({});
        const std::filesystem::path runtime = TT_RUNTIME_DIR;
        // copy_file fails if its target exists, so the old directory goes first; remove_all
        // accepts a missing one.
        std::filesystem::remove_all("data");
        std::filesystem::create_directories("data");
        std::filesystem::copy(runtime / "data" / "sfx", "data/sfx", std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(runtime / "data" / "sounds.obt", "data/sounds.obt");
        std::filesystem::copy_file(runtime / "playlist.m3u", "playlist.m3u");
        WriteFile("data/sfx.txt", "10 10 0");
    }
};
}

TEST_F(RealSoundFixture, NullDevicePlaysEveryListedEffect)
{
    world.players = true;
    Start();
    ASSERT_TRUE(engine->HasSystem());
    // The source needs a pose, because effects for an object unknown to the world are not played.
    world.poses[Obj(0)] = {V(3.0f, 0.0f, -4.0f), V()};
    for (const char* name : {"shot", "shotgun", "boing", "engine_fast", "engine_idle"})
    {
        engine->PlaySFX(name, Obj(0));
        EXPECT_TRUE(engine->IsPlaying(name, Obj(0))) << name;
    }
    EXPECT_TRUE(engine->IsMusicPlaying());
    engine->Update();
    // Five effects on one object count separately, and the music is not included.
    EXPECT_EQ(engine->PlayingCount(), 5u);
    const std::string out = CORE::DrainDebugStream();
    // The exact comparison also rules out any error line.
    EXPECT_EQ(out, "Now playing Data/SFX/bgmusic.mp3\n");

    // The jukebox playlist as generated loads all its tracks.
    engine->SetPlaylistMode(true);
    EXPECT_EQ(engine->GetPlaylist()->Tracks().size(), 3u);
    EXPECT_TRUE(engine->IsMusicPlaying());
    // Only the start of the line is compared, since the shuffle decides which track comes first.
    EXPECT_EQ(CORE::DrainDebugStream().rfind("Now playing track", 0), 0u);
}

TEST_F(RealSoundFixture, WaveDeviceShowsEffectAndMusicAreAudible)
{
    // Each role has its own process and output file, so silence in one cannot be hidden by sound
    // in the other.
    for (const char* role : {"engine-effect", "engine-music"})
    {
        const auto out = dir / (std::string(role) + ".wav");
        WriteFile(dir / "alsoft.conf", "[wave]\nfile = " + out.string() + "\n");
        ASSERT_EQ(RunChild("RealSoundFixture.WaveChild", {{"TT_AUDIO_CHILD", role},
                                                          {"ALSOFT_DRIVERS", "wave"},
                                                          {"ALSOFT_CONF", (dir / "alsoft.conf").string()},
                                                          {"TT_AUDIO_DIR", dir.string()}}),
                  0)
            << role;
        const auto loud = MeasureFile(out.string());
        EXPECT_GT(loud.frames, 0) << role;
        EXPECT_GT(loud.peak, 0.05) << role;
        // A single spike could satisfy the peak; the mean level asks for sound over the whole
        // recording.
        EXPECT_GT(loud.rms, 0.005) << role;
    }
}

TEST_F(RealSoundFixture, WaveChild)
{
    const bool effect = ChildIs("engine-effect");
    if (!effect && !ChildIs("engine-music"))
        GTEST_SKIP() << "runs as a child of WaveDeviceShowsEffectAndMusicAreAudible";
    world.players = !effect; // music only in the music run
    world.cameraPosition = V(0.0f, 10.0f, 0.0f);
    world.viewPoint = V(0.0f, 10.0f, -1.0f);
    Start();
    ASSERT_TRUE(engine->HasSystem());
    // Brings the listener to the camera before the effect's distance matters.
    engine->Update();
    if (effect)
    {
        // Offset from the camera by (5, 0, -5), about 7.1 units and well within hearing.
        world.poses[Obj(0)] = {V(5.0f, 10.0f, -5.0f), V()};
        engine->PlaySFX("boing", Obj(0));
        ASSERT_TRUE(engine->IsPlaying("boing", Obj(0)));
    }
    else
    {
        ASSERT_TRUE(engine->IsMusicPlaying());
    }
    // Thirty rounds of at least 20 ms give the wave writer 600 ms or more to record.
    for (int i = 0; i < 30; ++i)
    {
        engine->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(CORE::DrainDebugStream().find("SOUND: "), std::string::npos);
    // Ends the audio before the process exits and the parent measures the file. Clearing the
    // pointer leaves no dangling one in the fixture.
    delete engine;
    engine = nullptr;
}
