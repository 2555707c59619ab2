/*
 * Runs the game's audio on one platform audio system: 3D effects started at game objects, and a
 * single music stream driven by a playlist. The constructor brings the system up, reads the effect
 * list, whose SFX entries call back into LoadSound, then creates the playlist and reads the
 * settings. On each frame with a camera, Update moves the listener and refreshes or drops the
 * effects in mPlaying; with or without one it feeds the stream and lets the playlist pick the next
 * track. Shutdown takes everything down, and Init also calls it when start-up fails.
 */
#include "sound/SoundEngine.h"

#include "core/ObjectFile.h"
#include "platform/base/DataPath.h"
#include "sound/Playlist.h"
#include "sound/SoundWorld.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

namespace SOUND
{
namespace
{
const char* const PlaylistFile = "playlist.m3u";
const char* const DefaultTrack = "Data/SFX/bgmusic.mp3";

PLATFORM::SAudioVector ToAudio(const MATH::SVector3<float>& v)
{
    return {v.x, v.y, v.z};
}
}

CSoundEngine* CSoundEngine::Instance = nullptr;

CSoundEngine::CSoundEngine(const std::string& objectsFile, const std::string& settingsFile)
    : CBaseObject("Sound Engine", OBJECT_TYPE_NONE), mOwnerThread(std::this_thread::get_id())
{
    SetDeletable(false);
    // Set before anything loads, because the SFX entries and the playlist reach the engine through
    // Instance; with it null they would load nothing.
    Instance = this;
    Init();

    mReadingOwnFile = true;
    CBaseObject* effects = MANAGER::LoadObjectFile(objectsFile);
    mReadingOwnFile = false;
    if (effects)
        LinkNewChildren(effects);

    mAudibleDistance = AudibleDistance;
    mPlaylist = new CPlaylist();
    ReadSettings(settingsFile);
}

CSoundEngine::~CSoundEngine()
{
    Shutdown();
    if (Instance == this)
        Instance = nullptr;
}

void CSoundEngine::ReadSettings(const std::string& settingsFile)
{
    std::ifstream in(PLATFORM::ResolveDataPath(settingsFile));
    int effects = 0, music = 0, jukebox = 0;
    if (!in || !(in >> effects >> music))
    {
        // Without settings the volumes are full and no music is loaded.
        mEffectVolume = mMusicVolume = 1.0f;
        return;
    }
    if (!(in >> jukebox))
        jukebox = 0;
    // The file counts in tenths: 7 gives 0.7, 15 is held at 1.0 and -2 at 0.0. Both volumes are
    // set before any track loads, since loading may start the music at once.
    mEffectVolume = std::clamp(static_cast<float>(effects * 0.1), 0.0f, 1.0f);
    mMusicVolume = std::clamp(static_cast<float>(music * 0.1), 0.0f, 1.0f);
    mPlaylist->SetJukebox(jukebox == 1);
    if (jukebox == 1)
    {
        mPlaylist->LoadPlaylistFile(PlaylistFile);
        if (!mPlaylist->IsActive())
            mPlaylist->LoadSingleTrack(DefaultTrack);
    }
    else
    {
        mPlaylist->LoadSingleTrack(DefaultTrack);
    }
}

bool CSoundEngine::Init()
{
    if (mSystem)
        return true;
    mSystem = PLATFORM::CreateAudioSystem();
    if (!mSystem)
        return false;
    std::uint32_t version = 0;
    if (!CheckResult(mSystem->GetVersion(&version)) || version < PLATFORM::AUDIO_VERSION)
    {
        if (version != 0 && version < PLATFORM::AUDIO_VERSION)
            DebugLine("SOUND: The audio layer is older than this game needs.");
        Shutdown();
        return false;
    }
    // No device: one line, then the game runs silent.
    if (!CheckResult(mSystem->Init(Channels, PLATFORM::AUDIO_INIT_3D_RIGHTHANDED)))
    {
        Shutdown();
        return false;
    }
    CheckResult(mSystem->Set3DSettings(1.0f, 1.0f, 1.0f));
    return mSystem != nullptr;
}

// Can run more than once, since each step checks the system or leaves its container empty: Init
// may call it and the destructor calls it again. Channels stop and sounds are released while the
// system is still open; closing and destroying it come last.
void CSoundEngine::Shutdown()
{
    StopAllSFX();
    if (mSystem)
    {
        for (auto& [name, sound] : mSounds)
            CheckResult(mSystem->ReleaseSound(sound));
        ReleaseStreams();
    }
    mSounds.clear();
    mStreams.clear();
    mMusicChannel = {};
    delete mPlaylist;
    mPlaylist = nullptr;
    if (mSystem)
        CheckResult(mSystem->Close());
    mSystem.reset();
}

void CSoundEngine::ReleaseStreams()
{
    if (mSystem)
        for (auto& [name, stream] : mStreams)
            CheckResult(mSystem->ReleaseSound(stream));
    mStreams.clear();
}

bool CSoundEngine::CheckResult(PLATFORM::EAudioResult result) const
{
    if (result == PLATFORM::AUDIO_OK)
        return true;
    if (result != PLATFORM::AUDIO_ERR_INVALID_HANDLE)
        DebugLine(std::string("SOUND: ") + PLATFORM::AudioErrorString(result));
    return false;
}

bool CSoundEngine::AcceptsSFXEntries() const
{
    return mReadingOwnFile && std::this_thread::get_id() == mOwnerThread;
}

bool CSoundEngine::CreateWithFallback(TCreateFN create, const std::string& file, unsigned mode,
                                      unsigned fallbackMode, PLATFORM::SAudioSound& sound)
{
    // A mode the device refuses is tried once more in software.
    PLATFORM::EAudioResult r = (mSystem.get()->*create)(file, mode, &sound);
    if (r != PLATFORM::AUDIO_OK)
        r = (mSystem.get()->*create)(file, fallbackMode, &sound);
    // Only the last attempt's error is reported, so a refused first mode that works in software
    // leaves no line. Success with an empty handle still counts as failure.
    return CheckResult(r) && sound;
}

// The first sound under a name keeps it: a second call with that name returns false and changes
// nothing. If setting the distances fails, that is reported but the sound is kept.
bool CSoundEngine::LoadSound(const std::string& file, const std::string& name)
{
    if (!mSystem || mSounds.count(name))
        return false;
    PLATFORM::SAudioSound sound;
    if (!CreateWithFallback(&PLATFORM::IAudioSystem::CreateSound, file, PLATFORM::AUDIO_MODE_3D,
                            PLATFORM::AUDIO_MODE_SOFTWARE | PLATFORM::AUDIO_MODE_3D | PLATFORM::AUDIO_MODE_LOOP_OFF,
                            sound))
        return false;
    CheckResult(mSystem->Set3DMinMaxDistance(sound, MinDistance, MaxDistance));
    mSounds[name] = sound;
    return true;
}

bool CSoundEngine::LoadStream(const std::string& file, const std::string& name)
{
    if (!mSystem || mStreams.count(name))
        return false;
    PLATFORM::SAudioSound stream;
    if (!CreateWithFallback(&PLATFORM::IAudioSystem::CreateStream, file, PLATFORM::AUDIO_MODE_DEFAULT,
                            PLATFORM::AUDIO_MODE_SOFTWARE, stream))
        return false;
    mStreams[name] = stream;
    return true;
}

void CSoundEngine::PlaySFX(const std::string& name, CGameObject* source)
{
    if (!mSystem || !source)
        return;
    MATH::SVector3<float> position, velocity;
    if (!SoundWorld().GetSourcePose(source, position, velocity))
        return;
    // Measured in double from the listener position of the last Update that had a camera. With the
    // listener at the origin, a source at (120, 160, 0) is exactly 200 away and plays; one at (0,
    // 0, 201) is skipped.
    const double dx = double(position.x) - mListenerPosition.x, dy = double(position.y) - mListenerPosition.y,
                 dz = double(position.z) - mListenerPosition.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > double(mAudibleDistance))
        return;
    auto it = mSounds.find(name);
    if (it == mSounds.end() || !it->second)
        return;
    SPlayingSFX record;
    record.source = source;
    record.sound = it->second;
    // Started paused so that place, velocity and volume are set before the effect is heard.
    if (!CheckResult(mSystem->PlaySound(record.sound, true, &record.channel)))
        return;
    const PLATFORM::SAudioVector p = ToAudio(position), v = ToAudio(velocity);
    CheckResult(mSystem->ChannelSet3DAttributes(record.channel, &p, &v));
    CheckResult(mSystem->ChannelSetVolume(record.channel, mEffectVolume));
    CheckResult(mSystem->ChannelSetPaused(record.channel, false));
    mPlaying.push_back(record);
}

// Matches the source and the sound handle in mPlaying, so an effect that has run out still counts
// until an Update with a camera drops its record.
bool CSoundEngine::IsPlaying(const std::string& name, CGameObject* source) const
{
    auto it = mSounds.find(name);
    if (it == mSounds.end())
        return false;
    for (const SPlayingSFX& r : mPlaying)
        if (r.source == source && r.sound == it->second)
            return true;
    return false;
}

void CSoundEngine::StopAllSFX()
{
    if (mSystem)
        for (const SPlayingSFX& r : mPlaying)
            CheckResult(mSystem->ChannelStop(r.channel));
    mPlaying.clear();
}

// The records hold plain pointers that Update hands to GetSourcePose, so this has to run before
// the object is destroyed. Without a system the records are still removed.
void CSoundEngine::StopObjectSFX(CGameObject* source)
{
    for (auto it = mPlaying.begin(); it != mPlaying.end();)
    {
        if (it->source != source)
        {
            ++it;
            continue;
        }
        if (mSystem)
            CheckResult(mSystem->ChannelStop(it->channel));
        it = mPlaying.erase(it);
    }
}

// The name is the one given to LoadStream. An unknown name leaves the current music running; a
// known one replaces it, as there is a single music channel.
void CSoundEngine::PlayMusic(const std::string& name)
{
    if (!mSystem)
        return;
    auto it = mStreams.find(name);
    if (it == mStreams.end())
        return;
    if (IsMusicPlaying())
        CheckResult(mSystem->ChannelStop(mMusicChannel));
    mMusicChannel = {};
    if (!CheckResult(mSystem->PlaySound(it->second, true, &mMusicChannel)))
    {
        mMusicChannel = {};
        return;
    }
    CheckResult(mSystem->ChannelSetVolume(mMusicChannel, mMusicVolume));
    CheckResult(mSystem->ChannelSetPriority(mMusicChannel, 0));
    CheckResult(mSystem->ChannelSetPaused(mMusicChannel, false));
}

bool CSoundEngine::IsMusicPlaying()
{
    if (!mSystem || !mMusicChannel)
        return false;
    // Stays false if the query fails, so a stale channel reads as ended music and the playlist
    // moves on.
    bool playing = false;
    CheckResult(mSystem->ChannelIsPlaying(mMusicChannel, &playing));
    return playing;
}

// A null pointer leaves that volume as it was. The music follows at once, while effects already
// sounding keep their volume and the new one applies from the next PlaySFX.
void CSoundEngine::SetVolumes(const float* effects, const float* music)
{
    if (effects)
        mEffectVolume = *effects;
    if (music)
        mMusicVolume = *music;
    if (mSystem && mMusicChannel)
        CheckResult(mSystem->ChannelSetVolume(mMusicChannel, mMusicVolume));
}

void CSoundEngine::GetVolumes(float* effects, float* music) const
{
    if (effects)
        *effects = mEffectVolume;
    if (music)
        *music = mMusicVolume;
}

void CSoundEngine::SetPlaylistMode(bool jukebox)
{
    if (mPlaylist && mPlaylist->IsJukebox() == jukebox)
        return;
    if (mSystem && mMusicChannel)
        CheckResult(mSystem->ChannelStop(mMusicChannel));
    mMusicChannel = {};
    delete mPlaylist;
    mPlaylist = new CPlaylist();
    // The old channel is stopped before its stream is released, and the streams go before the new
    // list loads: LoadStream refuses a name it still holds, so a track found in both lists would
    // be left out.
    ReleaseStreams();
    if (jukebox)
        mPlaylist->LoadPlaylistFile(PlaylistFile);
    else
        mPlaylist->LoadSingleTrack(DefaultTrack);
    mPlaylist->SetJukebox(jukebox);
}

void CSoundEngine::SetListener(const MATH::SVector3<float>& position, const MATH::SVector3<float>& velocity,
                               const MATH::SVector3<float>& up, const MATH::SVector3<float>& forward)
{
    if (!mSystem)
        return;
    const PLATFORM::SAudioVector p = ToAudio(position), v = ToAudio(velocity), f = ToAudio(forward),
                                 u = ToAudio(up);
    CheckResult(mSystem->Set3DListenerAttributes(0, &p, &v, &f, &u));
}

void CSoundEngine::PumpStreams()
{
    if (mSystem)
        CheckResult(mSystem->Update());
}

void CSoundEngine::Update()
{
    if (!mSystem)
        return;
    ISoundWorld& world = SoundWorld();
    MATH::SVector3<float> cameraPosition, cameraVelocity, viewPoint;
    if (world.GetCamera(cameraPosition, cameraVelocity, viewPoint))
    {
        MATH::SVector3<float> velocity = cameraVelocity;
        MATH::SVector3<float> playerVelocity;
        if (world.GetLocalPlayerVelocity(playerVelocity))
        {
            // The player's velocity replaces the camera's and is capped by scaling, which keeps
            // its direction: a speed of 1000 is multiplied by 0.5 to give 500.
            velocity = playerVelocity;
            const double speed = velocity.LengthSquaredD() > 0.0 ? std::sqrt(velocity.LengthSquaredD()) : 0.0;
            if (speed > MaxListenerSpeed)
                velocity *= static_cast<float>(MaxListenerSpeed / speed);
        }
        MATH::SVector3<float> forward = viewPoint;
        forward -= cameraPosition;
        const double length = std::sqrt(forward.LengthSquaredD());
        // A camera looking at its own position has no direction: keep the last one.
        if (length > 1e-6 && std::isfinite(length))
        {
            forward *= static_cast<float>(1.0 / length);
            mListenerForward = forward;
        }
        SetListener(cameraPosition, velocity, MATH::SVector3<float>(0.0f, 1.0f, 0.0f), mListenerForward);
        mListenerPosition = cameraPosition;

        // Without a camera the records wait untouched. A failed query leaves playing false, so an
        // effect with a stale channel is dropped here like one that has ended.
        for (auto it = mPlaying.begin(); it != mPlaying.end();)
        {
            bool playing = false;
            CheckResult(mSystem->ChannelIsPlaying(it->channel, &playing));
            MATH::SVector3<float> position, sourceVelocity;
            if (!playing)
            {
                it = mPlaying.erase(it);
                continue;
            }
            if (world.GetSourcePose(it->source, position, sourceVelocity))
            {
                const PLATFORM::SAudioVector p = ToAudio(position), v = ToAudio(sourceVelocity);
                CheckResult(mSystem->ChannelSet3DAttributes(it->channel, &p, &v));
            }
            ++it;
        }
    }
    // The stream is fed every frame, loading or not, so that running dry is
    // never taken for the end of a track.
    CheckResult(mSystem->Update());
    // Outside the camera test, so the playlist is still asked while no level is loaded.
    if (mPlaylist)
        mPlaylist->Update();
}

// Reads the entry through to its end even when its sound is not wanted, so the stream is left
// ready for what follows. Copies made by Clone load nothing.
CSFX::CSFX(std::istream& in) : CBaseObject("", OBJECT_TYPE_NONE)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    // One word: the sound file (a missing word leaves the "]" for the end).
    std::string path;
    int c;
    while ((c = in.peek()) != EOF && std::isspace(c))
        in.get();
    // Stops before "]" without taking it, because SkipToBlockEnd still has to find it: "a.wav ]"
    // and "a.wav]" both give "a.wav".
    while ((c = in.peek()) != EOF && !std::isspace(c) && c != ']')
        path += static_cast<char>(in.get());
    SkipToBlockEnd(in);
    CSoundEngine* engine = CSoundEngine::Instance;
    if (!path.empty() && engine && engine->AcceptsSFXEntries())
        engine->LoadSound(path, mName);
}
}
