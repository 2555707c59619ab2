/*
 * Pins down the sound engine by comparing the exact calls it makes to the fake audio system. Files
 * and fake settings are prepared before Start, which builds the engine and reads them; most tests
 * then clear the call log so that only the next step is compared. The world supplies the camera,
 * player and object poses, and Update carries them to the listener and the playing effects. Debug
 * output is checked as well, since some failures must report one line and others must stay silent.
 */
#include "core/GameObject.h"
#include "core/ObjectFile.h"
#include "sound/Playlist.h"
#include "tests/sound/SoundTestSupport.h"

#include <thread>

using namespace TTTEST;
using SOUND::CSoundEngine;
using V = MATH::SVector3<float>;

namespace
{
// Resumes one character after each hit, so overlapping matches count: "aa" occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
}

TEST_F(SoundFixture, StartsTheSystemAndLoadsEffectsInOrder)
{
    Start();
    ASSERT_TRUE(engine->HasSystem());
    EXPECT_EQ(CSoundEngine::Instance, engine);
    EXPECT_EQ(engine->mName, "Sound Engine");
    // The full log is compared, so order matters: version before Init, 3D settings before the
    // sounds, and the music stream last. Each effect gets its distances right after loading, and
    // paths are passed on with the slashes they were written with.
    const std::string expected = "GetVersion\n"
                                 "Init 512 2\n"
                                 "Set3DSettings 1 1 1\n"
                                 "CreateSound Data/SFX/shot.wav 16\n"
                                 "Set3DMinMaxDistance Data/SFX/shot.wav 20 10000\n"
                                 "CreateSound Data\\SFX\\boing.wav 16\n"
                                 "Set3DMinMaxDistance Data\\SFX\\boing.wav 20 10000\n"
                                 "CreateStream Data/SFX/bgmusic.mp3 0\n";
    EXPECT_EQ(fake->Calls(), expected);
    // The effect entries stay as children of the engine.
    ASSERT_NE(engine->FindChild("shot"), nullptr);
    EXPECT_NE(dynamic_cast<SOUND::CSFX*>(engine->FindChild("boing")), nullptr);
    EXPECT_EQ(CORE::DrainDebugStream(), "");
    delete engine;
    engine = nullptr;
    // The destructor has to clear the global pointer, or later users would reach a deleted engine.
    EXPECT_EQ(CSoundEngine::Instance, nullptr);
}

TEST_F(SoundFixture, SettingsFileGivesVolumesAndMusicSource)
{
    WriteFile("playlist.m3u", "#EXTM3U\n#EXTINF:1,A\nData\\SFX\\Music\\a.mp3\n");
    // The first two numbers are volumes in tenths, limited to the range 0 to 1: 7 gives 0.7, 15
    // gives 1.0 and -3 gives 0.0. In the third place 1 selects the playlist, while 0, 2 or nothing
    // selects the default track. Without two readable volumes both stay at 1.0 and no music is
    // loaded.
    const struct
    {
        const char* text; // nullptr: no file
        float effects, music;
        const char* streams;
    } cases[] = {
        {"7 3 1", 0.7f, 0.3f, "CreateStream Data\\SFX\\Music\\a.mp3 0\n"},
        {"7 3 0", 0.7f, 0.3f, "CreateStream Data/SFX/bgmusic.mp3 0\n"},
        {"7 3", 0.7f, 0.3f, "CreateStream Data/SFX/bgmusic.mp3 0\n"},
        {"15 -3 2", 1.0f, 0.0f, "CreateStream Data/SFX/bgmusic.mp3 0\n"},
        {nullptr, 1.0f, 1.0f, ""},
        {"loud quiet 1", 1.0f, 1.0f, ""},
        {"7", 1.0f, 1.0f, ""},
    };
    for (const auto& c : cases)
    {
        // Clears the file of the previous round, so that the nullptr row really runs without one.
        std::filesystem::remove("data/sfx.txt");
        if (c.text)
            WriteFile("data/sfx.txt", c.text);
        Start();
        // Starts outside the valid range, so a value that is not written cannot pass.
        float e = -1, m = -1;
        engine->GetVolumes(&e, &m);
        const std::string label = c.text ? c.text : "(missing)";
        EXPECT_FLOAT_EQ(e, c.effects) << label;
        EXPECT_FLOAT_EQ(m, c.music) << label;
        EXPECT_EQ(fake->Calls("CreateStream"), c.streams) << label;
        delete engine;
        engine = nullptr;
    }

    // Jukebox without a playlist file falls back to the default track.
    std::filesystem::remove("playlist.m3u");
    WriteFile("data/sfx.txt", "5 5 1");
    Start();
    EXPECT_EQ(fake->Calls("CreateStream"), "CreateStream Data/SFX/bgmusic.mp3 0\n");
    // The mode stays on even though the default track is playing in place of a list.
    EXPECT_TRUE(engine->GetPlaylist()->IsJukebox());
}

TEST_F(SoundFixture, NoDeviceLeavesASilentEngineAndOneLine)
{
    // Two routes to a silent engine: Init fails, or the version is not the expected one. Wrapping
    // both lambdas in std::function gives them one type, which the list needs.
    for (auto setup : {std::function<void(CFakeAudioSystem&)>(
                           [](CFakeAudioSystem& f) { f.initResult = PLATFORM::AUDIO_ERR_NO_DEVICE; }),
                       std::function<void(CFakeAudioSystem&)>([](CFakeAudioSystem& f) { f.version = 0x100; })})
    {
        configure = setup;
        Start();
        EXPECT_FALSE(engine->HasSystem());
        const std::string out = CORE::DrainDebugStream();
        EXPECT_EQ(Count(out, "SOUND: "), 1u) << out;
        // Together with the count above, this means the output is one line and nothing else.
        EXPECT_EQ(Count(out, "\n"), 1u) << out;
        // Everything is a no-op now.
        EXPECT_FALSE(engine->LoadSound("Data/SFX/shot.wav", "x"));
        world.poses[Obj(0)] = {V(), V()};
        engine->PlaySFX("shot", Obj(0));
        EXPECT_FALSE(engine->IsPlaying("shot", Obj(0)));
        engine->PlayMusic("Data/SFX/bgmusic.mp3");
        EXPECT_FALSE(engine->IsMusicPlaying());
        engine->Update();
        engine->StopAllSFX();
        engine->Shutdown();
        // Shutdown must bear being repeated, and the delete below follows it as well.
        engine->Shutdown();
        EXPECT_EQ(CORE::DrainDebugStream(), "");
        delete engine;
        engine = nullptr;
    }
    EXPECT_EQ(CSoundEngine::Instance, nullptr);
}

TEST_F(SoundFixture, EffectsPlayUpToTheAudibleDistance)
{
    WriteFile("data/sfx.txt", "8 6 0");
    Start();
    world.cameraPosition = V(10.0f, 0.0f, 0.0f);
    // Moves the listener to the camera, so the distances below are measured from x = 10.
    engine->Update();
    world.poses[Obj(0)] = {V(210.0f, 0.0f, 0.0f), V(1.0f, 2.0f, 3.0f)}; // exactly 200 away
    // Just beyond the limit: 200 still plays, 200.01 does not.
    world.poses[Obj(1)] = {V(10.0f, 200.01f, 0.0f), V()};
    fake->calls.clear();

    engine->PlaySFX("shot", Obj(0));
    // The channel starts paused so that its position and volume are in place before it is heard;
    // the unpause has to come last. The 0.8 is the 8 from the settings file.
    EXPECT_EQ(fake->Calls(), "PlaySound Data/SFX/shot.wav paused\n"
                             "ChannelSet3DAttributes 0 210,0,0\n"
                             "ChannelSetVolume 0 0.8\n"
                             "ChannelSetPaused 0 false\n");
    EXPECT_TRUE(engine->IsPlaying("shot", Obj(0)));
    EXPECT_FALSE(engine->IsPlaying("boing", Obj(0)));

    fake->calls.clear();
    engine->PlaySFX("shot", Obj(1));
    engine->PlaySFX("shot", nullptr);
    engine->PlaySFX("shot", Obj(5)); // the world does not know it
    // Too far, null and unknown sources are all turned away before any audio call.
    EXPECT_EQ(fake->Calls(), "");
    EXPECT_FALSE(engine->IsPlaying("shot", Obj(1)));

    // An unknown name plays nothing, says nothing and is not remembered.
    world.poses[Obj(2)] = {V(10.0f, 0.0f, 0.0f), V()};
    engine->PlaySFX("whistle", Obj(2));
    EXPECT_EQ(fake->Calls(), "");
    EXPECT_EQ(CORE::DrainDebugStream(), "");
    EXPECT_FALSE(engine->IsPlaying("whistle", Obj(2)));
    EXPECT_TRUE(engine->LoadSound("Data/SFX/shot.wav", "whistle"));
    engine->PlaySFX("whistle", Obj(2));
    // The earlier failed attempt must not block the name once a sound is loaded under it.
    EXPECT_TRUE(engine->IsPlaying("whistle", Obj(2)));
}

TEST_F(SoundFixture, LoadSoundTriesTheSecondModeAndFailsCleanly)
{
    configure = [](CFakeAudioSystem& f) { f.failFirstCreate = true; };
    Start();
    // The fake refuses mode 16 and accepts 81, so the second attempt succeeds.
    EXPECT_EQ(fake->Calls("CreateSound Data/SFX/shot.wav"),
              "CreateSound Data/SFX/shot.wav 16\nCreateSound Data/SFX/shot.wav 81\n");
    fake->calls.clear();
    // Discards earlier output, so the count below covers only the failing load.
    CORE::DrainDebugStream();

    EXPECT_FALSE(engine->LoadSound("Data/SFX/none.wav", "none"));
    EXPECT_EQ(fake->Calls(), "CreateSound Data/SFX/none.wav 16\nCreateSound Data/SFX/none.wav 81\n");
    // Both attempts fail, the first on its mode and the second on the missing file, yet they share
    // one message.
    EXPECT_EQ(Count(CORE::DrainDebugStream(), "SOUND: "), 1u);
    // Nothing was stored, so the name can be loaded once the file is there.
    WriteFile("data/sfx/none.wav", "x");
    // The file was written under data/sfx and is requested as Data/SFX, so it has to be found
    // despite the difference in case.
    EXPECT_TRUE(engine->LoadSound("Data/SFX/none.wav", "none"));
    EXPECT_FALSE(engine->LoadSound("Data/SFX/boing.wav", "none")) << "a name loads once";
    EXPECT_FALSE(engine->LoadStream("Data/SFX/bgmusic.mp3", "Data/SFX/bgmusic.mp3")) << "already a stream";
}

TEST_F(SoundFixture, ListenerFollowsTheCameraWithACappedPlayerVelocity)
{
    Start();
    world.hasCamera = false;
    fake->calls.clear();
    engine->Update();
    EXPECT_EQ(fake->Calls(), "Update\n") << "no camera: the stream is still fed";

    world.hasCamera = true;
    world.cameraPosition = V(1.0f, 2.0f, 3.0f);
    world.cameraVelocity = V(4.0f, 0.0f, 0.0f);
    world.viewPoint = V(1.0f, 2.0f, 13.0f);
    engine->Update();
    // Without a player the listener takes the camera's velocity.
    EXPECT_FLOAT_EQ(fake->listenerVelocity.x, 4.0f);
    // The view point lies 10 units ahead along z, and normalising (0, 0, 10) gives 1.
    EXPECT_FLOAT_EQ(fake->listenerForward.z, 1.0f);
    EXPECT_FLOAT_EQ(fake->listenerUp.y, 1.0f);
    EXPECT_FLOAT_EQ(engine->ListenerPosition().z, 3.0f);

    world.hasPlayer = true;
    // With a player, its velocity replaces the camera's and its length is capped at 500; 300
    // passes unchanged.
    for (auto [speed, expected] : {std::pair{800.0f, 500.0f}, std::pair{300.0f, 300.0f}})
    {
        // The factors 0.6 and 0.8 form a unit vector, so the length equals speed. At 800 this is
        // (0, 480, 640), which the cap scales to (0, 300, 400); y / z stays 0.75.
        world.playerVelocity = V(0.0f, speed * 0.6f, speed * 0.8f);
        engine->Update();
        const V v(fake->listenerVelocity.x, fake->listenerVelocity.y, fake->listenerVelocity.z);
        EXPECT_NEAR(v.Length(), expected, 1e-3) << speed;
        EXPECT_NEAR(v.y / v.z, 0.75f, 1e-5) << "direction kept";
    }

    // A camera looking at its own position keeps the last direction.
    world.viewPoint = world.cameraPosition;
    // The view direction now has zero length and cannot be normalised, so the previous (0, 0, 1)
    // must survive.
    engine->Update();
    EXPECT_FLOAT_EQ(fake->listenerForward.x, 0.0f);
    EXPECT_FLOAT_EQ(fake->listenerForward.z, 1.0f);
    EXPECT_EQ(CORE::DrainDebugStream(), "");
}

TEST_F(SoundFixture, PlayingEffectsFollowSourcesAndEndSilently)
{
    Start();
    engine->Update();
    world.poses[Obj(0)] = {V(1.0f, 0.0f, 0.0f), V()};
    world.poses[Obj(1)] = {V(2.0f, 0.0f, 0.0f), V()};
    // Channels follow the order of play: 0 and 1 belong to Obj(0), 2 belongs to Obj(1).
    engine->PlaySFX("shot", Obj(0));
    engine->PlaySFX("boing", Obj(0));
    engine->PlaySFX("shot", Obj(1));
    ASSERT_EQ(engine->PlayingCount(), 3u);
    ASSERT_EQ(fake->channels.size(), 3u);

    world.poses[Obj(1)].first = V(5.0f, 6.0f, 7.0f);
    // Ends channel 0, whose generation is 1. The engine is not told and has to find out in Update.
    fake->End({0, 1});
    fake->calls.clear();
    engine->Update();
    EXPECT_EQ(engine->PlayingCount(), 2u);
    EXPECT_FALSE(engine->IsPlaying("shot", Obj(0)));
    // Channel 2 must receive the position its source moved to after the effect had started.
    EXPECT_NE(fake->Calls("ChannelSet3DAttributes").find("2 5,6,7"), std::string::npos);
    EXPECT_EQ(CORE::DrainDebugStream(), "") << "a stale handle is expected";

    // Destroying a source stops its effects only.
    fake->calls.clear();
    engine->StopObjectSFX(Obj(0));
    // Channel 0 was dropped by Update, so only channel 1 is left to stop for this object.
    EXPECT_EQ(fake->Calls(), "ChannelStop 1\n");
    EXPECT_TRUE(engine->IsPlaying("shot", Obj(1)));
    engine->StopAllSFX();
    EXPECT_EQ(engine->PlayingCount(), 0u);
    EXPECT_FALSE(engine->IsPlaying("shot", Obj(1)));
}

TEST_F(SoundFixture, VolumesApplyToNewEffectsAndTheMusic)
{
    Start();
    fake->calls.clear();
    engine->PlayMusic("Data/SFX/bgmusic.mp3");
    // The prefix leaves out the PlaySound line. As with effects, the unpause comes after the other
    // settings, so the track is not heard at a wrong volume.
    EXPECT_EQ(fake->Calls("Channel"), "ChannelSetVolume 0 0.6\nChannelSetPriority 0 0\nChannelSetPaused 0 false\n");
    EXPECT_TRUE(engine->IsMusicPlaying());
    fake->calls.clear();
    const float music = 0.2f;
    // A null pointer leaves that volume alone, which is why effects still read 0.8 below. The
    // music volume reaches the playing channel at once.
    engine->SetVolumes(nullptr, &music);
    EXPECT_EQ(fake->Calls(), "ChannelSetVolume 0 0.2\n");
    float e = 0, m = 0;
    engine->GetVolumes(&e, &m);
    EXPECT_FLOAT_EQ(e, 0.8f);
    EXPECT_FLOAT_EQ(m, 0.2f);

    // Playing music again stops the current track first.
    fake->calls.clear();
    engine->PlayMusic("Data/SFX/bgmusic.mp3");
    // Forty characters are 19 for the query, 14 for the stop and 7 of the next line, enough to
    // show that the old track stops before the new one starts.
    EXPECT_EQ(fake->Calls().substr(0, 40), "ChannelIsPlaying 0\nChannelStop 0\nPlaySou");
    fake->calls.clear();
    engine->PlayMusic("no such stream");
    // An unknown name is rejected before the current track is touched, so the music is not
    // stopped.
    EXPECT_EQ(fake->Calls(), "");
}

TEST_F(SoundFixture, EffectEntriesLoadOnlyFromTheEnginesOwnFile)
{
    Start();
    fake->calls.clear();
    WriteFile("data/level.obt", "[SFX[BAS \"late\" N A] Data/SFX/shot.wav]\n");
    CBaseObject* fromMain = MANAGER::LoadObjectFile("data/level.obt");
    CBaseObject* fromLoader = nullptr;
    std::thread loader([&] { fromLoader = MANAGER::LoadObjectFile("data/level.obt"); });
    // The join must come before fromLoader is read, since the thread writes it by reference. It
    // also ensures that any audio call from the thread would already be in the log.
    loader.join();
    ASSERT_NE(fromMain, nullptr);
    ASSERT_NE(fromLoader, nullptr);
    EXPECT_EQ(fromLoader->mName, "late");
    EXPECT_EQ(fake->Calls(), "") << "no audio call from a level file or another thread";
    delete fromMain;
    delete fromLoader;
    engine->PlaySFX("late", Obj(0));
    EXPECT_FALSE(engine->IsPlaying("late", Obj(0)));
}

TEST_F(SoundFixture, MissingPathInAnEntryDoesNotEatTheNextBlock)
{
    // The first entry has no path. A reader that simply took the next word would swallow the start
    // of the second block and lose "shot".
    WriteFile("data/sounds.obt", "[SFX[BAS \"empty\" N A]]\n[SFX[BAS \"shot\" N A] Data/SFX/shot.wav]\n");
    Start();
    EXPECT_NE(engine->FindChild("empty"), nullptr);
    EXPECT_NE(engine->FindChild("shot"), nullptr);
    // The entry without a path remains as a child but causes no audio call.
    EXPECT_EQ(fake->Calls("CreateSound"), "CreateSound Data/SFX/shot.wav 16\n");
}

TEST_F(SoundFixture, GameObjectsArePlacedAndStopTheirEffectsWhenDestroyed)
{
    SOUND::SetSoundWorld(nullptr); // the game's own objects
    Start();
    auto* car = new CGameObject("car", V(10.0f, 0.0f, 0.0f));
    car->mVelocity = V(0.0f, 0.0f, 5.0f);
    // At 250 units along z this one lies beyond the audible 200, unlike the car at 10.
    auto* far = new CGameObject("far", V(0.0f, 0.0f, 250.0f));
    engine->PlaySFX("shot", car);
    engine->PlaySFX("shot", far);
    EXPECT_TRUE(engine->IsPlaying("shot", car));
    EXPECT_FALSE(engine->IsPlaying("shot", far));
    EXPECT_NE(fake->Calls("ChannelSet3DAttributes").find("10,0,0"), std::string::npos);
    fake->calls.clear();
    // Destruction alone has to stop the effect; otherwise the engine would go on following an
    // object that no longer exists.
    delete car;
    EXPECT_EQ(fake->Calls("ChannelStop"), "ChannelStop 0\n");
    EXPECT_EQ(engine->PlayingCount(), 0u);
    delete far;
}

TEST_F(SoundFixture, TheClickPlaysAtTheListenerAndLoadsOnce)
{
    WriteFile("data/sfx.txt", "5 6 0");
    // The fake refuses files that do not exist, so the click needs one before it can load.
    WriteFile("data/sfx/click.wav", "a click");
    Start();
    fake->calls.clear();
    engine->PlayClick();
    engine->PlayClick();
    // The log was cleared after Start, so the load happens on the first click and the second
    // reuses the sound.
    EXPECT_EQ(Count(fake->Calls("CreateSound"), "click.wav"), 1u);
    EXPECT_EQ(fake->Calls("CreateSound"), "CreateSound Data/SFX/click.wav 0\n") << "not placed in the world";
    EXPECT_EQ(Count(fake->Calls("PlaySound"), "click.wav"), 2u);
    EXPECT_EQ(fake->Calls("ChannelSet3DAttributes"), "");
    // Clicks follow the effects volume, here 5 tenths, not the music's 6.
    EXPECT_NE(fake->Calls("ChannelSetVolume").find(" 0.5"), std::string::npos);
    EXPECT_EQ(engine->PlayingCount(), 0u) << "a click follows no object";
}
