// The audio system over OpenAL Soft (mixing, 3D placement) and libsndfile
// (decoding). Effects are decoded whole into buffers; music streams are
// decoded into a small ring of queued buffers that Update refills.
#include "platform/Audio.h"
#include "platform/base/DataPath.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <map>
#include <vector>

namespace PLATFORM
{
namespace
{
// Longest effect decoded whole (10 minutes at 48 kHz): a damaged header
// cannot make us allocate without bound.
constexpr sf_count_t MaxEffectFrames = 48000 * 600;
// Four buffers of 16384 frames hold 65536 frames, about 1.37 seconds at 48 kHz. Update must come
// round more often than that, or a playing stream runs dry and stops until the next pump.
constexpr int StreamBufferCount = 4;
constexpr int StreamBufferFrames = 16384;
constexpr int DefaultPriority = 128;

// Holds raw handles with no destructor, so moving it merely copies them. Whoever holds the live
// copy must see that FreeSoundData runs: Store passes that duty to mSounds, and ReleaseSound and
// Close discharge it.
struct SSoundData
{
    bool stream = false;
    bool is3D = false;
    ALuint buffer = 0;          // effects
    SNDFILE* file = nullptr;    // streams
    int channels = 0;           // of the decoded data we hand to OpenAL (1 or 2)
    int fileChannels = 0;
    int sampleRate = 0;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
};

// One OpenAL source, kept for reuse between sounds. Its kind is fixed when AcquireVoice creates
// it: a stream voice owns four buffers of its own, while an effect voice borrows the buffer of its
// sound.
struct SVoice
{
    ALuint source = 0;
    // Raised by each PlaySound on this voice. A channel handle carries the value it was given, so
    // an older handle to the same slot no longer matches in Find.
    std::uint32_t generation = 0;
    std::uint32_t sound = 0;
    // Stays true after an effect has played to its end; the voice is reclaimed later, by
    // AcquireVoice, ReleaseSound or a stop.
    bool inUse = false;
    bool paused = false;
    bool stream = false;
    bool streamDrained = false; // the file has no more frames
    int priority = DefaultPriority;
    ALuint streamBuffers[StreamBufferCount] = {};
};

// Reads up to frames frames, converted to the voice format (mono or stereo).
sf_count_t ReadFrames(SNDFILE* file, int fileChannels, int outChannels, sf_count_t frames,
                      std::vector<short>& scratch, std::vector<short>& out)
{
    // Needs fileChannels above zero, which OpenSoundFile has checked. Scratch takes the
    // interleaved file data, out the converted data, and both are resized here so that callers can
    // reuse their memory.
    scratch.resize(static_cast<size_t>(frames) * static_cast<size_t>(fileChannels));
    const sf_count_t got = sf_readf_short(file, scratch.data(), frames);
    out.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(outChannels));
    for (sf_count_t f = 0; f < got; ++f)
    {
        const short* in = &scratch[static_cast<size_t>(f) * static_cast<size_t>(fileChannels)];
        if (outChannels == 1)
        {
            // Summed as int because two loud samples overflow a short: 30000 + 30000 is 60000, and
            // dividing by 2 channels brings it back to 30000.
            int sum = 0;
            for (int c = 0; c < fileChannels; ++c)
                sum += in[c];
            out[static_cast<size_t>(f)] = static_cast<short>(sum / fileChannels);
        }
        else
        {
            // A mono file is doubled to both sides; with more than two channels the first two are
            // used and the rest dropped.
            out[static_cast<size_t>(f) * 2] = in[0];
            out[static_cast<size_t>(f) * 2 + 1] = fileChannels > 1 ? in[1] : in[0];
        }
    }
    return std::max<sf_count_t>(got, 0);
}

class COpenALAudioSystem final : public IAudioSystem
{
public:
    ~COpenALAudioSystem() override { Close(); }

    EAudioResult GetVersion(std::uint32_t* version) override
    {
        if (!version)
            return AUDIO_ERR_INVALID_PARAM;
        *version = AUDIO_VERSION;
        return AUDIO_OK;
    }

    EAudioResult Init(int maxChannels, unsigned flags) override
    {
        // A second Init leaves the running device and its first settings as they are, whatever the
        // new arguments say.
        if (mContext)
            return AUDIO_OK;
        if (maxChannels <= 0)
            return AUDIO_ERR_INVALID_PARAM;
        mDevice = alcOpenDevice(nullptr);
        if (!mDevice)
            return AUDIO_ERR_NO_DEVICE;
        mContext = alcCreateContext(mDevice, nullptr);
        // A context that was created but cannot be made current is destroyed too, and both
        // pointers return to null so that a later Init can try again.
        if (!mContext || !alcMakeContextCurrent(mContext))
        {
            if (mContext)
                alcDestroyContext(mContext);
            mContext = nullptr;
            alcCloseDevice(mDevice);
            mDevice = nullptr;
            return AUDIO_ERR_DEVICE_FAILED;
        }
        mMaxVoices = maxChannels;
        mRightHanded = (flags & AUDIO_INIT_3D_RIGHTHANDED) != 0;
        // Gain falls as min / (min + rolloff * (distance - min)), with the distance clamped to the
        // sound's range. With min 10 and rolloff 1, a distance of 20 gives 10 / 20, half the
        // volume.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alGetError();
        return AUDIO_OK;
    }

    EAudioResult Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) override
    {
        if (!mContext)
            return AUDIO_ERR_NOT_INITIALISED;
        if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
            return AUDIO_ERR_INVALID_PARAM;
        alDopplerFactor(dopplerScale);
        // Game units per metre: sound travels 343.3 m/s.
        alSpeedOfSound(343.3f * distanceFactor);
        // Merely stored: PlaySound copies it to the source, so a 3D sound already playing keeps
        // its old rolloff.
        mRolloff = rolloffScale;
        return CheckAL();
    }

    EAudioResult Close() override
    {
        if (!mContext)
            return AUDIO_OK;
        // Sources go before the sounds, since OpenAL refuses to delete a buffer still attached to
        // a source. The context goes last because the deletions need it to be current.
        for (SVoice& v : mVoices)
        {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
            if (v.stream)
                alDeleteBuffers(StreamBufferCount, v.streamBuffers);
        }
        mVoices.clear();
        for (auto& [id, s] : mSounds)
            FreeSoundData(s);
        mSounds.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        alcCloseDevice(mDevice);
        mContext = nullptr;
        mDevice = nullptr;
        return AUDIO_OK;
    }

    EAudioResult Update() override
    {
        if (!mContext)
            return AUDIO_ERR_NOT_INITIALISED;
        // A paused stream uses up no buffers and is skipped. PumpStream may free a voice but does
        // not remove it from mVoices, so the loop stays valid.
        for (SVoice& v : mVoices)
            if (v.inUse && v.stream && !v.paused)
                PumpStream(v);
        return CheckAL();
    }

    EAudioResult CreateSound(const std::string& file, unsigned mode, SAudioSound* sound) override
    {
        return CreateFromFile(file, mode, false, sound);
    }

    EAudioResult CreateStream(const std::string& file, unsigned mode, SAudioSound* sound) override
    {
        return CreateFromFile(file, mode, true, sound);
    }

    EAudioResult ReleaseSound(SAudioSound sound) override
    {
        if (!mContext)
            return AUDIO_ERR_NOT_INITIALISED;
        auto it = mSounds.find(sound.id);
        if (it == mSounds.end())
            return AUDIO_ERR_INVALID_HANDLE;
        // Voices must let go first: an attached buffer cannot be deleted, and a stream voice would
        // go on reading a closed file. Effects that have already run out are caught too, as they
        // still count as in use.
        for (SVoice& v : mVoices)
            if (v.inUse && v.sound == sound.id)
                FreeVoice(v);
        FreeSoundData(it->second);
        mSounds.erase(it);
        return AUDIO_OK;
    }

    EAudioResult Set3DMinMaxDistance(SAudioSound sound, float minDistance, float maxDistance) override
    {
        if (!mContext)
            return AUDIO_ERR_NOT_INITIALISED;
        auto it = mSounds.find(sound.id);
        if (it == mSounds.end())
            return AUDIO_ERR_INVALID_HANDLE;
        if (minDistance <= 0.0f || maxDistance < minDistance)
            return AUDIO_ERR_INVALID_PARAM;
        // Takes effect at the next PlaySound of this sound; voices already playing keep the
        // distances they started with.
        it->second.minDistance = minDistance;
        it->second.maxDistance = maxDistance;
        return AUDIO_OK;
    }

    EAudioResult PlaySound(SAudioSound sound, bool paused, SAudioChannel* channel) override
    {
        if (!channel)
            return AUDIO_ERR_INVALID_PARAM;
        *channel = {};
        if (!mContext)
            return AUDIO_ERR_NOT_INITIALISED;
        auto it = mSounds.find(sound.id);
        if (it == mSounds.end())
            return AUDIO_ERR_INVALID_HANDLE;
        SSoundData& data = it->second;
        alGetError(); // only this call's errors count below
        if (data.stream)
        {
            // One file position per stream: a second play restarts it.
            for (SVoice& v : mVoices)
                if (v.inUse && v.sound == sound.id)
                    FreeVoice(v);
        }
        // The pointer refers into mVoices, which can move when another voice is added, so it must
        // not be kept beyond this call. The handle given out below uses the index instead.
        SVoice* v = AcquireVoice(data.stream);
        if (!v)
            return AUDIO_ERR_OUT_OF_CHANNELS;
        // Wraps from 0xFFFFFFFF to 1, skipping 0, because Find treats generation 0 as no channel.
        v->generation = v->generation == 0xFFFFFFFFu ? 1 : v->generation + 1;
        v->sound = sound.id;
        v->inUse = true;
        v->paused = paused;
        v->priority = DefaultPriority;
        v->streamDrained = false;
        const ALuint s = v->source;
        // A reused source still has the volume and pitch of its last sound, so both are reset.
        alSourcef(s, AL_GAIN, 1.0f);
        alSourcef(s, AL_PITCH, 1.0f);
        alSourcei(s, AL_LOOPING, AL_FALSE);
        if (data.is3D)
        {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcef(s, AL_REFERENCE_DISTANCE, data.minDistance);
            alSourcef(s, AL_MAX_DISTANCE, data.maxDistance);
            alSourcef(s, AL_ROLLOFF_FACTOR, mRolloff);
        }
        else
        {
            // A flat sound sits on the listener with no rolloff, so neither distance nor listener
            // movement changes its volume.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        }
        // A 3D sound begins at the world origin until ChannelSet3DAttributes moves it. Starting it
        // paused lets the caller place it before it is heard.
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(s, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        if (data.stream)
        {
            sf_seek(data.file, 0, SEEK_SET);
            int queued = 0;
            for (ALuint b : v->streamBuffers)
                queued += FillBuffer(data, b) ? 1 : 0;
            // Not one frame could be read. Nothing is queued yet and AcquireVoice left the source
            // detached, so clearing the flag is enough to give the voice back.
            if (queued == 0)
            {
                v->inUse = false;
                return AUDIO_ERR_FORMAT;
            }
            // Reads fail from the end of the file onwards, so the filled buffers are the first
            // ones in the array. A track of 20000 frames fills two, with 16384 and 3616 frames,
            // and is marked drained at once.
            alSourceQueueBuffers(s, queued, v->streamBuffers);
            v->streamDrained = queued < StreamBufferCount;
        }
        else
        {
            alSourcei(s, AL_BUFFER, static_cast<ALint>(data.buffer));
        }
        if (!paused)
            alSourcePlay(s);
        const EAudioResult r = CheckAL();
        if (r != AUDIO_OK)
        {
            FreeVoice(*v);
            return r;
        }
        *channel = {static_cast<std::uint32_t>(v - mVoices.data()), v->generation};
        return AUDIO_OK;
    }

    EAudioResult Set3DListenerAttributes(int listener, const SAudioVector* position, const SAudioVector* velocity,
                                         const SAudioVector* forward, const SAudioVector* up) override
    {
        if (!mContext)
            return AUDIO_ERR_NOT_INITIALISED;
        if (listener != 0)
            return AUDIO_ERR_INVALID_PARAM;
        if (position)
        {
            const SAudioVector p = Hand(*position);
            alListener3f(AL_POSITION, p.x, p.y, p.z);
        }
        if (velocity)
        {
            const SAudioVector p = Hand(*velocity);
            alListener3f(AL_VELOCITY, p.x, p.y, p.z);
        }
        // Forward and up travel in a single OpenAL property, so one without the other is ignored.
        // Null arguments leave the listener's current values alone.
        if (forward && up)
        {
            const SAudioVector f = Hand(*forward), u = Hand(*up);
            const float orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
            alListenerfv(AL_ORIENTATION, orientation);
        }
        return CheckAL();
    }

    EAudioResult ChannelStop(SAudioChannel channel) override
    {
        SVoice* v = Find(channel);
        if (!v)
            return NoVoice();
        FreeVoice(*v);
        return AUDIO_OK;
    }

    EAudioResult ChannelIsPlaying(SAudioChannel channel, bool* playing) override
    {
        if (!playing)
            return AUDIO_ERR_INVALID_PARAM;
        *playing = false;
        SVoice* v = Find(channel);
        if (!v)
            return NoVoice();
        // A stream plays until its file is drained and its queue has run
        // out; a source that stopped on an underrun (frames not pumped while
        // a level loaded) is still playing and restarts at the next pump.
        if (v->stream)
        {
            if (v->streamDrained)
            {
                ALint state = AL_STOPPED;
                alGetSourcei(v->source, AL_SOURCE_STATE, &state);
                if (state == AL_STOPPED)
                {
                    FreeVoice(*v);
                    return AUDIO_OK;
                }
            }
            *playing = true;
            return AUDIO_OK;
        }
        // The voice's own paused flag is tested as well, because a sound started paused has not
        // been played yet and its source does not report AL_PAUSED.
        ALint state = AL_STOPPED;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        *playing = v->paused || state == AL_PLAYING || state == AL_PAUSED;
        return AUDIO_OK;
    }

    EAudioResult ChannelSetPaused(SAudioChannel channel, bool paused) override
    {
        SVoice* v = Find(channel);
        if (!v)
            return NoVoice();
        // Acts on a change of state alone: alSourcePlay on a source that is already playing would
        // start it again from the beginning.
        if (paused && !v->paused)
            alSourcePause(v->source);
        else if (!paused && v->paused)
            alSourcePlay(v->source);
        v->paused = paused;
        return CheckAL();
    }

    EAudioResult ChannelSetVolume(SAudioChannel channel, float volume) override
    {
        SVoice* v = Find(channel);
        if (!v)
            return NoVoice();
        alSourcef(v->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
        return CheckAL();
    }

    EAudioResult ChannelSetPriority(SAudioChannel channel, int priority) override
    {
        SVoice* v = Find(channel);
        if (!v)
            return NoVoice();
        // Lower numbers matter more. An effect set to 0 is not stolen by AcquireVoice, and one at
        // 256 is the first to go.
        if (priority < 0 || priority > 256)
            return AUDIO_ERR_INVALID_PARAM;
        v->priority = priority;
        return AUDIO_OK;
    }

    EAudioResult ChannelSet3DAttributes(SAudioChannel channel, const SAudioVector* position,
                                        const SAudioVector* velocity) override
    {
        SVoice* v = Find(channel);
        if (!v)
            return NoVoice();
        auto it = mSounds.find(v->sound);
        // Flat sounds are refused: their sources are relative to the listener, so a world position
        // would be read as an offset from it.
        if (it == mSounds.end() || !it->second.is3D)
            return AUDIO_ERR_INVALID_PARAM;
        if (position)
        {
            const SAudioVector p = Hand(*position);
            alSource3f(v->source, AL_POSITION, p.x, p.y, p.z);
        }
        if (velocity)
        {
            const SAudioVector p = Hand(*velocity);
            alSource3f(v->source, AL_VELOCITY, p.x, p.y, p.z);
        }
        return CheckAL();
    }

private:
    // Opens a sound file for decoding and describes it in data: the open
    // file, its channels and rate and the channels handed to OpenAL (a 3D
    // sound is mixed down to mono).
    EAudioResult OpenSoundFile(const std::string& file, unsigned mode, SSoundData& data)
    {
        if (!mContext)
            return AUDIO_ERR_NOT_INITIALISED;
        SF_INFO info{};
        SNDFILE* f = sf_open(ResolveDataPath(file).c_str(), SFM_READ, &info);
        if (!f)
            return DataFileExists(file) ? AUDIO_ERR_FORMAT : AUDIO_ERR_FILE_NOT_FOUND;
        if (info.channels <= 0 || info.samplerate <= 0)
        {
            sf_close(f);
            return AUDIO_ERR_FORMAT;
        }
        // Float files hold samples between -1 and 1, which would nearly all become 0 when read as
        // short. This has libsndfile scale them to the 16-bit range.
        sf_command(f, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        data.is3D = (mode & AUDIO_MODE_3D) != 0;
        data.file = f;
        data.fileChannels = info.channels;
        // OpenAL places mono buffers in space but plays stereo ones unpositioned, hence one
        // channel for 3D. Otherwise a six-channel file gives min(6, 2), which is stereo.
        data.channels = data.is3D ? 1 : std::min(info.channels, 2);
        data.sampleRate = info.samplerate;
        return AUDIO_OK;
    }

    // A stream keeps its file open and is decoded as it plays; an effect is
    // decoded into one buffer now.
    EAudioResult CreateFromFile(const std::string& file, unsigned mode, bool stream, SAudioSound* sound)
    {
        if (!sound)
            return AUDIO_ERR_INVALID_PARAM;
        *sound = {};
        // Until Store takes it over, this local copy holds the file and buffer. DecodeEffect
        // closes the file and leaves no buffer behind on its failure paths, so the early returns
        // have nothing to release.
        SSoundData data;
        if (const EAudioResult r = OpenSoundFile(file, mode, data); r != AUDIO_OK)
            return r;
        data.stream = stream;
        if (!stream)
            if (const EAudioResult r = DecodeEffect(data); r != AUDIO_OK)
                return r;
        *sound = Store(std::move(data));
        return AUDIO_OK;
    }

    // Reads the whole effect (up to MaxEffectFrames) into a new buffer and
    // closes its file.
    EAudioResult DecodeEffect(SSoundData& data)
    {
        std::vector<short> pcm;
        sf_count_t total = 0;
        // The limit counts frames really decoded, not the length the header claims. It is checked
        // between blocks of 4096, so the longest effect ends at 7032 blocks, or 28803072 frames,
        // slightly above the limit.
        while (total < MaxEffectFrames)
        {
            const sf_count_t got = ReadFrames(data.file, data.fileChannels, data.channels, 4096, mScratch, mPcm);
            if (got <= 0)
                break;
            pcm.insert(pcm.end(), mPcm.begin(), mPcm.end());
            total += got;
        }
        sf_close(data.file);
        data.file = nullptr;
        if (total == 0)
            return AUDIO_ERR_FORMAT;
        // Drops errors left by earlier calls, so that the two checks below judge this buffer's
        // creation and upload alone.
        alGetError();
        alGenBuffers(1, &data.buffer);
        if (alGetError() != AL_NO_ERROR)
            return AUDIO_ERR_OUT_OF_MEMORY;
        UploadPcm(data.buffer, data, pcm);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteBuffers(1, &data.buffer);
            return AUDIO_ERR_OUT_OF_MEMORY;
        }
        return AUDIO_OK;
    }

    // alBufferData copies the samples, so the caller may reuse the vector at once. The size is in
    // bytes: 16384 stereo frames are 32768 shorts, or 65536 bytes.
    static void UploadPcm(ALuint buffer, const SSoundData& data, const std::vector<short>& pcm)
    {
        alBufferData(buffer, data.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(short)), data.sampleRate);
    }

    // The answer to a channel handle that names no playing voice.
    EAudioResult NoVoice() const { return mContext ? AUDIO_ERR_INVALID_HANDLE : AUDIO_ERR_NOT_INITIALISED; }

    // alGetError returns the recorded error and clears it, so a failure reported here may come
    // from an earlier call that nobody checked.
    EAudioResult CheckAL()
    {
        const ALenum e = alGetError();
        if (e == AL_NO_ERROR)
            return AUDIO_OK;
        return e == AL_OUT_OF_MEMORY ? AUDIO_ERR_OUT_OF_MEMORY : AUDIO_ERR_DEVICE_FAILED;
    }

    // Used for positions, velocities and both orientation vectors alike, so that they share one
    // frame: (1, 2, 3) from a left-handed caller becomes (1, 2, -3).
    SAudioVector Hand(const SAudioVector& v) const
    {
        // OpenAL's frame is right-handed; a left-handed caller has z mirrored.
        return mRightHanded ? v : SAudioVector{v.x, v.y, -v.z};
    }

    SAudioSound Store(SSoundData&& data)
    {
        // Id 0 is skipped when the counter wraps, since FreeVoice uses 0 to mark a voice without a
        // sound.
        std::uint32_t id = ++mNextSound;
        if (id == 0)
            id = ++mNextSound;
        mSounds[id] = std::move(data);
        return SAudioSound{id};
    }

    void FreeSoundData(SSoundData& s)
    {
        if (s.buffer)
            alDeleteBuffers(1, &s.buffer);
        if (s.file)
            sf_close(s.file);
        s.buffer = 0;
        s.file = nullptr;
    }

    // Turns a handle into its voice, or null when the system is closed, the index is out of range,
    // or the voice has been freed or replayed since. Callers answer null with NoVoice.
    SVoice* Find(SAudioChannel channel)
    {
        if (!mContext || channel.generation == 0 || channel.index >= mVoices.size())
            return nullptr;
        SVoice& v = mVoices[channel.index];
        if (!v.inUse || v.generation != channel.generation)
            return nullptr;
        return &v;
    }

    void FreeVoice(SVoice& v)
    {
        // The stop must come first: OpenAL does not let the buffer of a playing or paused source
        // be changed. The source and a stream's buffers are kept for the next sound.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0); // also empties a stream's queue
        v.inUse = false;
        v.paused = false;
        v.sound = 0;
    }

    bool Finished(SVoice& v)
    {
        if (!v.inUse)
            return true;
        // A stopped stream may just have run dry, so it does not count as finished here;
        // PumpStream or ChannelIsPlaying frees it once its file is drained.
        if (v.paused || v.stream)
            return false;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }

    // Looks for a finished voice of the right kind, then creates one while the limit allows, and
    // as a last resort steals an effect voice. A stream steals nothing, so it can come back null
    // while effects hold every slot.
    SVoice* AcquireVoice(bool stream)
    {
        SVoice* found = nullptr;
        for (SVoice& v : mVoices)
            if (v.stream == stream && Finished(v))
            {
                found = &v;
                break;
            }
        if (!found && static_cast<int>(mVoices.size()) < mMaxVoices && !mSourcesExhausted)
        {
            SVoice v;
            alGetError();
            alGenSources(1, &v.source);
            bool ok = alGetError() == AL_NO_ERROR;
            if (ok && stream)
            {
                alGenBuffers(StreamBufferCount, v.streamBuffers);
                if (alGetError() != AL_NO_ERROR)
                {
                    alDeleteSources(1, &v.source);
                    ok = false;
                }
            }
            if (ok)
            {
                v.stream = stream;
                mVoices.push_back(v);
                found = &mVoices.back();
            }
            else
            {
                // The device has no more to give, so later calls go straight to reuse or stealing.
                mSourcesExhausted = true;
            }
        }
        if (!found && !stream)
        {
            // Steal the least important effect voice (the highest priority
            // number); music keeps priority 0 and is never taken.
            SVoice* victim = nullptr;
            // Streams are passed over by their flag, whatever their priority number. The strict
            // comparison keeps the first of equals: among 128, 200 and 200 the second voice is
            // taken.
            for (SVoice& v : mVoices)
                if (!v.stream && v.priority > 0 && (!victim || v.priority > victim->priority))
                    victim = &v;
            if (victim)
            {
                FreeVoice(*victim);
                found = victim;
            }
        }
        if (found)
        {
            // A finished effect is still marked in use with its old buffer attached, so it is
            // released before the voice is handed out.
            if (found->inUse)
                FreeVoice(*found);
            alSourcei(found->source, AL_BUFFER, 0);
        }
        return found;
    }

    // A short last block still counts as filled; the end of the file shows at the following call,
    // which reads nothing and leaves the buffer as it was.
    bool FillBuffer(SSoundData& data, ALuint buffer)
    {
        const sf_count_t got =
            ReadFrames(data.file, data.fileChannels, data.channels, StreamBufferFrames, mScratch, mPcm);
        if (got <= 0)
            return false;
        UploadPcm(buffer, data, mPcm);
        return true;
    }

    void PumpStream(SVoice& v)
    {
        auto it = mSounds.find(v.sound);
        if (it == mSounds.end())
        {
            FreeVoice(v);
            return;
        }
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        bool refilled = false;
        // Each played buffer is taken off the queue, refilled and put back at the end. At the end
        // of the file the buffer in hand stays off the queue, but the voice still owns it for its
        // next use.
        while (processed-- > 0 && !v.streamDrained)
        {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            if (FillBuffer(it->second, b))
            {
                alSourceQueueBuffers(v.source, 1, &b);
                refilled = true;
            }
            else
            {
                v.streamDrained = true;
            }
        }
        // Read after refilling, so the queue count includes the fresh buffers. Drained does not
        // mean silent: buffers queued earlier still play out, and the voice is freed at a later
        // pump that finds the source stopped.
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED)
        {
            if (v.streamDrained && !refilled)
                FreeVoice(v); // the end of the track: its handle goes stale
            else if (queued > 0)
                alSourcePlay(v.source); // an underrun: resume with fresh data
        }
    }

    ALCdevice* mDevice = nullptr;
    // Doubles as the initialised flag: null before Init, after a failed Init and after Close.
    ALCcontext* mContext = nullptr;
    bool mRightHanded = false;
    bool mSourcesExhausted = false;
    // Limits effect and stream voices together.
    int mMaxVoices = 0;
    float mRolloff = 1.0f;
    std::uint32_t mNextSound = 0;
    std::map<std::uint32_t, SSoundData> mSounds;
    // A channel's index is a position in this vector, so voices are reused in place and not erased
    // until Close clears them all.
    std::vector<SVoice> mVoices;
    // Decoding space of the effects and the stream pumps (main thread only).
    std::vector<short> mScratch, mPcm;
};
}

std::unique_ptr<IAudioSystem> CreateOpenALAudioSystem()
{
    return std::make_unique<COpenALAudioSystem>();
}
}
