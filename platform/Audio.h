#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace PLATFORM
{
// Results of the audio layer. Every call returns one; AudioErrorString gives
// the text the sound engine writes to the debug stream.
enum EAudioResult : int
{
    AUDIO_OK = 0,
    AUDIO_ERR_NO_DEVICE,
    AUDIO_ERR_NOT_INITIALISED,
    AUDIO_ERR_FILE_NOT_FOUND,
    AUDIO_ERR_FORMAT,
    AUDIO_ERR_OUT_OF_CHANNELS,
    AUDIO_ERR_INVALID_PARAM,
    AUDIO_ERR_INVALID_HANDLE,
    AUDIO_ERR_DEVICE_FAILED,
    AUDIO_ERR_OUT_OF_MEMORY,
};

const char* AudioErrorString(EAudioResult result);

// The layer's own version; the engine refuses a layer older than the one it
// was written for.
constexpr std::uint32_t AUDIO_VERSION = 0x00010000;

// Creation modes of a sound or a stream.
enum : unsigned
{
    AUDIO_MODE_DEFAULT = 0x00,
    AUDIO_MODE_LOOP_OFF = 0x01,
    AUDIO_MODE_3D = 0x10,
    AUDIO_MODE_SOFTWARE = 0x40,
};

// Init flags.
enum : unsigned
{
    AUDIO_INIT_NORMAL = 0x0,
    // Positions are given in a right-handed frame (the game's own); without
    // the flag z is taken as pointing into the screen.
    AUDIO_INIT_3D_RIGHTHANDED = 0x2,
};

struct SAudioVector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A loaded sound or stream. 0 is "no sound".
struct SAudioSound
{
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SAudioSound&) const = default;
};

// A playing voice: an index into the system's voice pool plus the
// generation the voice had when it was handed out. Once the voice is reused
// the old handle is stale: every call on it returns AUDIO_ERR_INVALID_HANDLE
// and touches nothing.
struct SAudioChannel
{
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 is "no channel"
    explicit operator bool() const { return generation != 0; }
    bool operator==(const SAudioChannel&) const = default;
};

// The audio system: sounds (decoded effects and open streams) and channels
// (voices playing them), one listener. Main thread only.
class IAudioSystem
{
public:
    virtual ~IAudioSystem() = default;

    virtual EAudioResult GetVersion(std::uint32_t* version) = 0;
    virtual EAudioResult Init(int maxChannels, unsigned flags) = 0;
    virtual EAudioResult Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) = 0;
    virtual EAudioResult Close() = 0;
    // Pumps streams and frees finished voices; once per frame (and more
    // often while a level loads).
    virtual EAudioResult Update() = 0;

    // An effect, decoded whole. 3D sounds are mixed down to mono.
    virtual EAudioResult CreateSound(const std::string& file, unsigned mode, SAudioSound* sound) = 0;
    // A stream, decoded while it plays (music).
    virtual EAudioResult CreateStream(const std::string& file, unsigned mode, SAudioSound* sound) = 0;
    virtual EAudioResult ReleaseSound(SAudioSound sound) = 0;
    virtual EAudioResult Set3DMinMaxDistance(SAudioSound sound, float minDistance, float maxDistance) = 0;

    virtual EAudioResult PlaySound(SAudioSound sound, bool paused, SAudioChannel* channel) = 0;
    virtual EAudioResult Set3DListenerAttributes(int listener, const SAudioVector* position,
                                                 const SAudioVector* velocity, const SAudioVector* forward,
                                                 const SAudioVector* up) = 0;

    virtual EAudioResult ChannelStop(SAudioChannel channel) = 0;
    virtual EAudioResult ChannelIsPlaying(SAudioChannel channel, bool* playing) = 0;
    virtual EAudioResult ChannelSetPaused(SAudioChannel channel, bool paused) = 0;
    virtual EAudioResult ChannelSetVolume(SAudioChannel channel, float volume) = 0;
    virtual EAudioResult ChannelSetPriority(SAudioChannel channel, int priority) = 0;
    virtual EAudioResult ChannelSet3DAttributes(SAudioChannel channel, const SAudioVector* position,
                                                const SAudioVector* velocity) = 0;
};

// The real system, over OpenAL Soft and libsndfile. Init fails with
// AUDIO_ERR_NO_DEVICE when no output device opens.
std::unique_ptr<IAudioSystem> CreateOpenALAudioSystem();

// What the sound engine calls: the installed factory's system, or the
// OpenAL one. Tests install a fake with SetAudioSystemFactory (an empty
// function restores the default).
std::unique_ptr<IAudioSystem> CreateAudioSystem();
void SetAudioSystemFactory(std::function<std::unique_ptr<IAudioSystem>()> factory);
}
