// The real audio system on OpenAL Soft's null device (mixing without
// output), on its wave writer (to show that sound comes out), and with no
// usable device at all.
#include "platform/Audio.h"
#include "tests/platform/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace PLATFORM;

namespace
{
// Unless a parent test chose the driver, mix to nothing: no test here may
// depend on the machine's sound card.
const bool gDriverChosen = [] {
    // A child process is started with TT_AUDIO_CHILD set and with its own ALSOFT_DRIVERS, so its
    // choice is left alone here. In a plain run the last argument of setenv overwrites whatever
    // driver the user's shell had named. The lambda runs during static initialisation, so the
    // choice stands before a test body creates an audio system.
    if (!std::getenv("TT_AUDIO_CHILD"))
        setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();

const std::string Sfx = std::string(TT_RUNTIME_DIR) + "/data/sfx/";

// The process id in the name keeps a parent, its children and parallel runs apart. Leftovers under
// the same name are deleted first, so a test starts from an empty directory; the caller removes it
// when done.
std::filesystem::path TempDir(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("tt_audio_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// getenv gives null for an unset variable, so the pointer is tested before a string is built from
// it. An ordinary run therefore matches no role.
bool ChildIs(const char* role)
{
    const char* c = std::getenv("TT_AUDIO_CHILD");
    return c && std::string(c) == role;
}

// Real time has to pass, because OpenAL Soft mixes on its own thread against the clock.
void Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
}

// Follows one sound through three plays. A channel handle pairs a voice index with a generation,
// and the generation is what tells an old handle from the current one on the same voice.
TEST(OpenALAudio, NullDeviceMixesEffectsWithStaleHandlesRefused)
{
    auto sys = CreateOpenALAudioSystem();
    ASSERT_EQ(sys->Init(512, AUDIO_INIT_3D_RIGHTHANDED), AUDIO_OK);
    ASSERT_EQ(sys->Set3DSettings(1.0f, 1.0f, 1.0f), AUDIO_OK);

    SAudioSound shot;
    ASSERT_EQ(sys->CreateSound(Sfx + "shot.wav", AUDIO_MODE_3D, &shot), AUDIO_OK);
    ASSERT_TRUE(shot);
    EXPECT_EQ(sys->Set3DMinMaxDistance(shot, 20.0f, 10000.0f), AUDIO_OK);

    SAudioChannel a;
    // Starting paused lets position, velocity and volume be set before the first sample is mixed.
    ASSERT_EQ(sys->PlaySound(shot, true, &a), AUDIO_OK);
    bool playing = false;
    EXPECT_EQ(sys->ChannelIsPlaying(a, &playing), AUDIO_OK);
    EXPECT_TRUE(playing) << "a paused channel counts as playing";
    const SAudioVector pos{10, 0, -5}, vel{1, 0, 0};
    EXPECT_EQ(sys->ChannelSet3DAttributes(a, &pos, &vel), AUDIO_OK);
    EXPECT_EQ(sys->ChannelSetVolume(a, 0.5f), AUDIO_OK);
    EXPECT_EQ(sys->ChannelSetPaused(a, false), AUDIO_OK);
    EXPECT_EQ(sys->ChannelStop(a), AUDIO_OK);

    // The stopped voice is handed out again; the first handle must not reach it.
    SAudioChannel b;
    ASSERT_EQ(sys->PlaySound(shot, false, &b), AUDIO_OK);
    // Same index but another generation: only the second number can show that the handle a is out
    // of date.
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b.generation, a.generation);
    EXPECT_EQ(sys->ChannelStop(a), AUDIO_ERR_INVALID_HANDLE);
    EXPECT_EQ(sys->ChannelSetVolume(a, 1.0f), AUDIO_ERR_INVALID_HANDLE);
    EXPECT_EQ(sys->ChannelIsPlaying(a, &playing), AUDIO_ERR_INVALID_HANDLE);
    // The flag was true from the earlier query, so false here shows that a refused query also
    // clears its output.
    EXPECT_FALSE(playing);
    EXPECT_EQ(sys->ChannelIsPlaying(b, &playing), AUDIO_OK);
    EXPECT_TRUE(playing);
    // A default handle is refused even while a voice is playing.
    EXPECT_EQ(sys->ChannelIsPlaying(SAudioChannel{}, &playing), AUDIO_ERR_INVALID_HANDLE);

    // A short effect ends by itself.
    Sleep(0.4);
    // Running out does not invalidate the handle: the query still succeeds and just the flag turns
    // false. The wait above must stay longer than the effect lasts.
    EXPECT_EQ(sys->ChannelIsPlaying(b, &playing), AUDIO_OK);
    EXPECT_FALSE(playing);

    // Releasing a sound stops its voices; its handle is then refused.
    SAudioChannel c;
    ASSERT_EQ(sys->PlaySound(shot, false, &c), AUDIO_OK);
    EXPECT_EQ(sys->ReleaseSound(shot), AUDIO_OK);
    EXPECT_EQ(sys->ChannelIsPlaying(c, &playing), AUDIO_ERR_INVALID_HANDLE);
    EXPECT_EQ(sys->PlaySound(shot, false, &c), AUDIO_ERR_INVALID_HANDLE);
    // A second release is answered with an error, so the caller can tell that the sound is already
    // gone.
    EXPECT_EQ(sys->ReleaseSound(shot), AUDIO_ERR_INVALID_HANDLE);
    EXPECT_EQ(sys->Close(), AUDIO_OK);
    EXPECT_EQ(sys->Close(), AUDIO_OK);
    // The handle is stale as well, but the missing initialisation is reported first.
    EXPECT_EQ(sys->PlaySound(shot, false, &c), AUDIO_ERR_NOT_INITIALISED);
}

TEST(OpenALAudio, BadFilesAreRefusedWithTheirReason)
{
    auto dir = TempDir("bad");
    // The file begins with a RIFF tag but holds no wave data, so neither the extension nor the tag
    // is enough to be accepted. The temporary stream closes at the end of the statement, which
    // puts the text on disk before it is loaded.
    std::ofstream(dir / "noise.wav") << "RIFF this is not a wave file at all";
    auto sys = CreateOpenALAudioSystem();
    SAudioSound s;
    // The same effect loads in other tests, so the error can only come from the missing Init.
    EXPECT_EQ(sys->CreateSound(Sfx + "shot.wav", AUDIO_MODE_3D, &s), AUDIO_ERR_NOT_INITIALISED);
    ASSERT_EQ(sys->Init(32, 0), AUDIO_OK);
    struct
    {
        std::string file;
        // Whole sounds and streams are opened by different calls, so each has its own expected
        // result. A directory counts as a file not found, not as a bad format.
        EAudioResult sound, stream;
    } cases[] = {
        {(dir / "missing.wav").string(), AUDIO_ERR_FILE_NOT_FOUND, AUDIO_ERR_FILE_NOT_FOUND},
        {(dir / "noise.wav").string(), AUDIO_ERR_FORMAT, AUDIO_ERR_FORMAT},
        {dir.string(), AUDIO_ERR_FILE_NOT_FOUND, AUDIO_ERR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sys->CreateSound(c.file, AUDIO_MODE_3D, &s), c.sound) << c.file;
        // No load in this test succeeds, so the handle must stay empty from case to case.
        EXPECT_FALSE(s);
        EXPECT_EQ(sys->CreateStream(c.file, AUDIO_MODE_DEFAULT, &s), c.stream) << c.file;
        EXPECT_FALSE(s);
    }
    std::filesystem::remove_all(dir);
}

// With three voices, the music and the first two effects fill the pool, and the third effect has
// to take a voice from one of them. The music started before the effects, so age alone would have
// picked it.
TEST(OpenALAudio, VoicePoolIsBoundedAndStealsEffectsButNotMusic)
{
    auto sys = CreateOpenALAudioSystem();
    ASSERT_EQ(sys->Init(3, AUDIO_INIT_3D_RIGHTHANDED), AUDIO_OK);
    SAudioSound idle, music;
    ASSERT_EQ(sys->CreateSound(Sfx + "engine_idle.wav", AUDIO_MODE_3D, &idle), AUDIO_OK);
    ASSERT_EQ(sys->CreateStream(Sfx + "bgmusic.mp3", AUDIO_MODE_DEFAULT, &music), AUDIO_OK);
    SAudioChannel m, e[3];
    ASSERT_EQ(sys->PlaySound(music, false, &m), AUDIO_OK);
    ASSERT_EQ(sys->ChannelSetPriority(m, 0), AUDIO_OK);
    // Each call must succeed, including the third, which finds no free voice: a full pool steals
    // instead of failing.
    for (auto& ch : e)
        ASSERT_EQ(sys->PlaySound(idle, false, &ch), AUDIO_OK);
    bool playing = false;
    EXPECT_EQ(sys->ChannelIsPlaying(e[0], &playing), AUDIO_ERR_INVALID_HANDLE) << "the oldest effect was taken";
    EXPECT_EQ(sys->ChannelIsPlaying(e[2], &playing), AUDIO_OK);
    EXPECT_EQ(sys->ChannelIsPlaying(m, &playing), AUDIO_OK);
    EXPECT_TRUE(playing);
}

TEST(OpenALAudio, StreamSurvivesAnUnpumpedStretchAndEndsOnlyAtItsEnd)
{
    auto sys = CreateOpenALAudioSystem();
    ASSERT_EQ(sys->Init(8, AUDIO_INIT_3D_RIGHTHANDED), AUDIO_OK);
    SAudioSound music;
    ASSERT_EQ(sys->CreateStream(Sfx + "bgmusic.mp3", AUDIO_MODE_DEFAULT, &music), AUDIO_OK);
    SAudioChannel ch;
    ASSERT_EQ(sys->PlaySound(music, false, &ch), AUDIO_OK);
    // Nobody pumps for longer than the queued audio lasts (a level loading):
    // the source runs dry, but that is not the end of the track.
    Sleep(2.0);
    bool playing = false;
    // Asked before Update, while the source is still dry. The second query, after Update, checks
    // that refilling does not end the track either.
    EXPECT_EQ(sys->ChannelIsPlaying(ch, &playing), AUDIO_OK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(sys->Update(), AUDIO_OK);
    EXPECT_EQ(sys->ChannelIsPlaying(ch, &playing), AUDIO_OK);
    EXPECT_TRUE(playing);
    // Playing the stream again restarts it on a fresh handle.
    SAudioChannel again;
    // The stream is moved to the new handle rather than played twice at once, so the old handle is
    // refused.
    ASSERT_EQ(sys->PlaySound(music, false, &again), AUDIO_OK);
    EXPECT_EQ(sys->ChannelIsPlaying(ch, &playing), AUDIO_ERR_INVALID_HANDLE);
}

TEST(OpenALAudio, NoDeviceIsReportedByInit)
{
    // OpenAL Soft settles its driver list once per process, so another driver needs a fresh one.
    // The role must match the string the child looks for: on a mismatch the child would skip, and
    // GoogleTest does not count a skip as a failure.
    ASSERT_EQ(TTTEST::RunChild("OpenALAudioChild.NoDevice", {{"TT_AUDIO_CHILD", "nodevice"},
                                                              {"ALSOFT_DRIVERS", "no-such-driver"}}),
              0);
}

TEST(OpenALAudioChild, NoDevice)
{
    // Without this guard an ordinary run would execute the body on the null device, where Init
    // succeeds.
    if (!ChildIs("nodevice"))
        GTEST_SKIP() << "runs as a child of NoDeviceIsReportedByInit";
    auto sys = CreateOpenALAudioSystem();
    EXPECT_EQ(sys->Init(512, AUDIO_INIT_3D_RIGHTHANDED), AUDIO_ERR_NO_DEVICE);
    SAudioSound s;
    // A failed Init leaves the system uninitialised, so later calls are refused with that reason.
    EXPECT_EQ(sys->CreateSound(Sfx + "shot.wav", AUDIO_MODE_3D, &s), AUDIO_ERR_NOT_INITIALISED);
    EXPECT_EQ(sys->Update(), AUDIO_ERR_NOT_INITIALISED);
}

// The wave writer records what was mixed; an effect at the listener and the
// music must both leave sound in the file.
TEST(OpenALAudio, WaveDeviceWritesAudibleEffectAndMusic)
{
    // Each role names both the directory and the branch the child takes, so the two recordings
    // never share a file.
    for (const char* role : {"wave-effect", "wave-music"})
    {
        auto dir = TempDir(role);
        const auto out = dir / "out.wav";
        std::ofstream(dir / "alsoft.conf") << "[wave]\nfile = " << out.string() << "\n";
        ASSERT_EQ(TTTEST::RunChild("OpenALAudioChild.Wave", {{"TT_AUDIO_CHILD", role},
                                                              {"ALSOFT_DRIVERS", "wave"},
                                                              {"ALSOFT_CONF", (dir / "alsoft.conf").string()},
                                                              {"TT_AUDIO_OUT", dir.string()}}),
                  0)
            << role;
        // Measured after the child has returned, when its Close has ended the recording. Silence
        // would still give frames, so the peak and the rms are what show sound; the rms also rules
        // out a lone click.
        const auto loud = TTTEST::MeasureFile(out.string());
        EXPECT_GT(loud.frames, 0) << role;
        EXPECT_GT(loud.peak, 0.05) << role;
        EXPECT_GT(loud.rms, 0.005) << role;
        std::filesystem::remove_all(dir);
    }
}

TEST(OpenALAudioChild, Wave)
{
    if (!ChildIs("wave-effect") && !ChildIs("wave-music"))
        GTEST_SKIP() << "runs as a child of WaveDeviceWritesAudibleEffectAndMusic";
    auto sys = CreateOpenALAudioSystem();
    ASSERT_EQ(sys->Init(64, AUDIO_INIT_3D_RIGHTHANDED), AUDIO_OK);
    ASSERT_EQ(sys->Set3DSettings(1.0f, 1.0f, 1.0f), AUDIO_OK);
    // Facing -z with y up, the effect placed at (5, 0, -5) is ahead and to the right. It is about
    // 7.1 away, inside the minimum distance of 20.
    const SAudioVector origin{0, 0, 0}, still{0, 0, 0}, forward{0, 0, -1}, up{0, 1, 0};
    ASSERT_EQ(sys->Set3DListenerAttributes(0, &origin, &still, &forward, &up), AUDIO_OK);
    SAudioSound sound;
    SAudioChannel ch;
    if (ChildIs("wave-effect"))
    {
        ASSERT_EQ(sys->CreateSound(Sfx + "boing.wav", AUDIO_MODE_3D, &sound), AUDIO_OK);
        ASSERT_EQ(sys->Set3DMinMaxDistance(sound, 20.0f, 10000.0f), AUDIO_OK);
        ASSERT_EQ(sys->PlaySound(sound, true, &ch), AUDIO_OK);
        const SAudioVector near{5, 0, -5};
        ASSERT_EQ(sys->ChannelSet3DAttributes(ch, &near, &still), AUDIO_OK);
        ASSERT_EQ(sys->ChannelSetPaused(ch, false), AUDIO_OK);
    }
    else
    {
        ASSERT_EQ(sys->CreateStream(Sfx + "bgmusic.mp3", AUDIO_MODE_DEFAULT, &sound), AUDIO_OK);
        ASSERT_EQ(sys->PlaySound(sound, false, &ch), AUDIO_OK);
    }
    // Thirty rounds of 20 ms give at least 0.6 s of mixing, and the Update in each round keeps the
    // music's queue filled.
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_EQ(sys->Update(), AUDIO_OK);
        Sleep(0.02);
    }
    EXPECT_EQ(sys->Close(), AUDIO_OK);
}
