/*
 * Lets a sound test run the engine against files, audio output and world state that it controls.
 * SetUp installs the factory and the world before Start builds the engine, and the test then
 * changes the world's fields to steer what the engine reads. TearDown undoes the global hooks and
 * the change of working directory, so tests must not rely on either afterwards.
 */
#pragma once
// A temporary working directory with the sound engine's files, a recording
// audio system and a world the tests steer.
#include "core/DebugStream.h"
#include "sound/SoundEngine.h"
#include "sound/SoundWorld.h"
#include "tests/sound/FakeAudioSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace TTTEST
{
struct CFakeSoundWorld : SOUND::ISoundWorld
{
    using V = MATH::SVector3<float>;
    bool hasCamera = true;
    V cameraPosition, cameraVelocity, viewPoint{0.0f, 0.0f, -1.0f};
    bool hasPlayer = false;
    V playerVelocity;
    bool players = false;
    // Keyed by address alone; the object behind the key is not read, so the pointers from Obj will
    // do.
    std::map<const CGameObject*, std::pair<V, V>> poses;

    bool GetCamera(V& p, V& v, V& view) override
    {
        // On false the outputs keep what the caller had in them.
        if (!hasCamera)
            return false;
        p = cameraPosition;
        v = cameraVelocity;
        view = viewPoint;
        return true;
    }
    bool GetLocalPlayerVelocity(V& v) override
    {
        // The velocity is written even when there is no player, so the return value decides
        // whether it counts.
        v = playerVelocity;
        return hasPlayer;
    }
    bool HasPlayers() override { return players; }
    bool GetSourcePose(const CGameObject* s, V& p, V& v) override
    {
        auto it = poses.find(s);
        if (it == poses.end())
            return false;
        p = it->second.first;
        v = it->second.second;
        return true;
    }
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    // A bare file name has an empty parent path, and there is no directory to create for it.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs in its own directory, with the audio system and the world replaced.
struct SoundFixture : ::testing::Test
{
    std::filesystem::path dir, previous;
    // Not owned. Null until the factory runs, then valid as long as the system it handed out.
    CFakeAudioSystem* fake = nullptr;
    CFakeSoundWorld world;
    SOUND::CSoundEngine* engine = nullptr;
    // Settings for the next fake, applied before the engine uses it.
    std::function<void(CFakeAudioSystem&)> configure;
    char slots[8] = {};

    // Gives distinct addresses for i from 0 to 7. There is no object behind them, so nothing may
    // dereference one.
    CGameObject* Obj(int i) { return reinterpret_cast<CGameObject*>(&slots[i]); }

    void SetUp() override
    {
        previous = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              ("tt_sound_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        // The listing differs from the files created below in case, and for boing also in its
        // separators, so finding them depends on the engine's path handling.
        WriteFile("data/sounds.obt", "[SFX[BAS \"shot\" N A] Data/SFX/shot.wav]\n"
                                     "[SFX[BAS \"boing\" N A] Data\\SFX\\boing.wav]\n");
        for (const char* f : {"data/sfx/shot.wav", "data/sfx/boing.wav", "data/sfx/bgmusic.mp3",
                              "data/sfx/music/a.mp3", "data/sfx/music/b.mp3", "data/sfx/music/c.mp3"})
            WriteFile(f, "x");
        WriteFile("data/sfx.txt", "8 6 0\n");
        // The lambda captures this fixture, which is why TearDown has to clear the factory.
        PLATFORM::SetAudioSystemFactory([this]() {
            auto system = std::make_unique<CFakeAudioSystem>();
            fake = system.get();
            if (configure)
                configure(*fake);
            return system;
        });
        SOUND::SetSoundWorld(&world);
        CORE::DrainDebugStream();
    }

    void TearDown() override
    {
        // The engine goes first, while the world it was given is still installed. Without a call
        // to Start this deletes null, which does nothing.
        delete engine;
        engine = nullptr;
        PLATFORM::SetAudioSystemFactory({});
        SOUND::SetSoundWorld(nullptr);
        // Leave the directory before removing it, so the process is not left in a deleted one.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        CORE::DrainDebugStream();
    }

    SOUND::CSoundEngine* Start()
    {
        // TearDown deletes the engine held last, so a test that starts a second one deletes the
        // first itself.
        engine = new SOUND::CSoundEngine("Data/sounds.obt", "Data/sfx.txt");
        return engine;
    }
};
}
