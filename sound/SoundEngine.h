#pragma once
#include "core/BaseObject.h"
#include "core/math/Vector.h"
#include "platform/Audio.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>

class CGameObject;

namespace SOUND
{
class CPlaylist;

// One effect started by PlaySFX and not yet seen ended.
struct SPlayingSFX
{
    CGameObject* source = nullptr;
    PLATFORM::SAudioSound sound;
    PLATFORM::SAudioChannel channel;
};

// The "Sound Engine" node under "System": loads the effects that
// "Data/sounds.obt" lists, plays them in 3D at game objects near the
// listener, keeps the listener on the level's camera, plays the music
// playlist and holds the effect and music volumes of "Data/sfx.txt".
// Nothing in the game stops because sound failed: without a device the
// system is null and every operation does nothing.
class CSoundEngine : public CBaseObject
{
public:
    // The engine the manager built: set by the constructor, cleared by the
    // destructor of that same engine, so it lives as long as "System" (a
    // reload builds a new one). Null before the manager is built, in tests
    // that build none, and during the manager's teardown once this engine is
    // gone. Main thread only.
    static CSoundEngine* Instance;
    static constexpr float AudibleDistance = 200.0f;
    static constexpr const char* ClickFile = "Data/SFX/click.wav";
    static constexpr float MaxListenerSpeed = 500.0f;
    static constexpr float MinDistance = 20.0f;
    static constexpr float MaxDistance = 10000.0f;
    static constexpr int Channels = 512;

    CSoundEngine(const std::string& objectsFile, const std::string& settingsFile);
    ~CSoundEngine() override;

    void Update() override;
    CBaseObject* Clone() override { return nullptr; }

    bool Init();
    void Shutdown();
    bool LoadSound(const std::string& file, const std::string& name);
    bool LoadStream(const std::string& file, const std::string& name);
    void PlaySFX(const std::string& name, CGameObject* source);
    bool IsPlaying(const std::string& name, CGameObject* source) const;
    void StopAllSFX();
    // A short interface click at the listener (not placed in the world), at
    // the effect volume; the console's beep. Silent without a system.
    void PlayClick();
    void StopObjectSFX(CGameObject* source);
    void PlayMusic(const std::string& name);
    bool IsMusicPlaying();
    void SetVolumes(const float* effects, const float* music);
    void GetVolumes(float* effects, float* music) const;
    void SetPlaylistMode(bool jukebox);
    void SetListener(const MATH::SVector3<float>& position, const MATH::SVector3<float>& velocity,
                     const MATH::SVector3<float>& up, const MATH::SVector3<float>& forward);
    // Reports a failed result as one "SOUND: " line on the debug stream
    // (a stale channel handle is expected and stays silent). True for success.
    bool CheckResult(PLATFORM::EAudioResult result) const;

    // Keeps the music stream fed while the main loop is held up.
    void PumpStreams();

    // "SFX" entries load their sound only while the engine reads its own
    // effect list, on the thread that owns the engine.
    bool AcceptsSFXEntries() const;

    bool HasSystem() const { return mSystem != nullptr; }
    CPlaylist* GetPlaylist() const { return mPlaylist; }
    size_t PlayingCount() const { return mPlaying.size(); }
    const MATH::SVector3<float>& ListenerPosition() const { return mListenerPosition; }

private:
    using TCreateFN = PLATFORM::EAudioResult (PLATFORM::IAudioSystem::*)(const std::string&, unsigned,
                                                                          PLATFORM::SAudioSound*);
    bool CreateWithFallback(TCreateFN create, const std::string& file, unsigned mode, unsigned fallbackMode,
                            PLATFORM::SAudioSound& sound);
    void ReadSettings(const std::string& settingsFile);
    void ReleaseStreams();

    std::unique_ptr<PLATFORM::IAudioSystem> mSystem;
    std::map<std::string, PLATFORM::SAudioSound> mSounds;
    std::map<std::string, PLATFORM::SAudioSound> mStreams;
    std::list<SPlayingSFX> mPlaying;
    PLATFORM::SAudioChannel mMusicChannel;
    float mEffectVolume = 1.0f;
    float mMusicVolume = 1.0f;
    MATH::SVector3<float> mListenerPosition;
    MATH::SVector3<float> mListenerForward{0.0f, 0.0f, -1.0f};
    float mAudibleDistance = AudibleDistance;
    CPlaylist* mPlaylist = nullptr;
    PLATFORM::SAudioSound mClick; // loaded on the first click
    bool mClickTried = false;
    std::atomic<bool> mReadingOwnFile{false}; // read by the level loader thread
    std::thread::id mOwnerThread;
};

// An "SFX" object-file entry: names an effect and the file it is loaded from.
class CSFX : public CBaseObject
{
public:
    explicit CSFX(std::istream& in);
    CSFX(const CSFX& other) = default;
    CBaseObject* Clone() override { return new CSFX(*this); }

    std::string mFileName;
};
}
