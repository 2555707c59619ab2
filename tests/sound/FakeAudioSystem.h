/*
 * Replaces the audio device in tests with plain containers that a test can set up and inspect.
 * Creating a sound stores its file name under a new id, playing that id appends a channel, and the
 * channel setters look the channel up by handle before they change it. Each overridden method logs
 * its text line before it can fail, so refused requests appear in the log too. Time does not pass
 * here: a channel ends only when the engine stops it or a test calls End.
 */
#pragma once
// An audio system that plays nothing and records every call, in order, so
// tests can check what the sound engine asked for.
#include "platform/Audio.h"
#include "platform/base/DataPath.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace TTTEST
{
// Zeroed handles stay invalid by construction, since sound ids and channel generations both start
// at 1. Channels are appended and not removed here, so an index keeps its meaning after the sound
// has ended.
class CFakeAudioSystem : public PLATFORM::IAudioSystem
{
public:
    // Holds the last values set on one channel. A default that is still there after a test shows
    // that the matching setter did not get through.
    struct SChannel
    {
        // Key into soundFiles. It stays set after the sound is released, when the lookup no longer
        // finds a name.
        std::uint32_t sound = 0;
        bool paused = false;
        // Set by End and ChannelStop and not cleared again; from then on Find rejects the handle.
        bool ended = false;
        float volume = 1.0f;
        int priority = 128;
        PLATFORM::SAudioVector position, velocity;
    };

    // Settings a test may change before the engine starts.
    std::uint32_t version = PLATFORM::AUDIO_VERSION;
    PLATFORM::EAudioResult initResult = PLATFORM::AUDIO_OK;
    // Read at every PlaySound, so a test can make playing fail and later let the same engine
    // succeed.
    PLATFORM::EAudioResult playResult = PLATFORM::AUDIO_OK;
    // Makes Create refuse every mode except the two listed there, which forces the engine on to
    // its next attempt.
    bool failFirstCreate = false;

    // What happened.
    std::vector<std::string> calls;
    // Holds only sounds that are not yet released, because ReleaseSound erases the entry.
    std::map<std::uint32_t, std::string> soundFiles;
    std::vector<SChannel> channels; // index = channel index; generation = index + 1
    PLATFORM::SAudioVector listenerPosition, listenerVelocity, listenerForward, listenerUp;
    bool closed = false;

    // Joins the logged calls that begin with prefix, each followed by a newline; an empty prefix
    // selects them all. The match is on text alone, so "ChannelSet" returns the volume, pause,
    // priority and 3D calls together.
    std::string Calls(const std::string& prefix = "") const
    {
        std::string out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out += c + "\n";
        return out;
    }
    // Ends a channel as a finished sound would: its handle goes stale.
    void End(PLATFORM::SAudioChannel ch) { channels.at(ch.index).ended = true; }
    // Resolves a handle to its live channel, or null if it is zeroed, out of range, mismatched or
    // ended. The handle {0, 1} names the first channel, while {0, 0} is refused. The pointer leads
    // into a vector, so do not keep it across a PlaySound, which may move the elements.
    SChannel* Find(PLATFORM::SAudioChannel ch)
    {
        // The range check must come before channels[ch.index], which does no checking itself.
        if (ch.generation == 0 || ch.index >= channels.size() || ch.generation != ch.index + 1 ||
            channels[ch.index].ended)
            return nullptr;
        return &channels[ch.index];
    }

    PLATFORM::EAudioResult GetVersion(std::uint32_t* v) override
    {
        calls.push_back("GetVersion");
        *v = version;
        // Succeeds whatever the version is; judging the number is left to the engine.
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult Init(int maxChannels, unsigned flags) override
    {
        calls.push_back("Init " + std::to_string(maxChannels) + " " + std::to_string(flags));
        return initResult;
    }
    PLATFORM::EAudioResult Set3DSettings(float d, float f, float r) override
    {
        calls.push_back("Set3DSettings " + Num(d) + " " + Num(f) + " " + Num(r));
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult Close() override
    {
        calls.push_back("Close");
        // Sounds and channels are left as they were, so a test can still inspect them after
        // closing.
        closed = true;
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult Update() override
    {
        calls.push_back("Update");
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult CreateSound(const std::string& file, unsigned mode, PLATFORM::SAudioSound* s) override
    {
        return Create("CreateSound", file, mode, s);
    }
    PLATFORM::EAudioResult CreateStream(const std::string& file, unsigned mode, PLATFORM::SAudioSound* s) override
    {
        return Create("CreateStream", file, mode, s);
    }
    PLATFORM::EAudioResult ReleaseSound(PLATFORM::SAudioSound s) override
    {
        // The name has to be read before the erase; afterwards Name would give only "#" and the
        // id. Channels playing this sound are not ended.
        calls.push_back("ReleaseSound " + Name(s));
        // erase returns the number of entries removed, so releasing the same id twice fails the
        // second time.
        return soundFiles.erase(s.id) ? PLATFORM::AUDIO_OK : PLATFORM::AUDIO_ERR_INVALID_HANDLE;
    }
    PLATFORM::EAudioResult Set3DMinMaxDistance(PLATFORM::SAudioSound s, float mn, float mx) override
    {
        calls.push_back("Set3DMinMaxDistance " + Name(s) + " " + Num(mn) + " " + Num(mx));
        return PLATFORM::AUDIO_OK;
    }
    // The output handle is zeroed before the checks, so a failed call leaves the caller with one
    // that Find rejects. Each success adds a channel and does not reuse an ended one.
    PLATFORM::EAudioResult PlaySound(PLATFORM::SAudioSound s, bool paused, PLATFORM::SAudioChannel* ch) override
    {
        calls.push_back("PlaySound " + Name(s) + (paused ? " paused" : ""));
        *ch = {};
        if (playResult != PLATFORM::AUDIO_OK)
            return playResult;
        if (!soundFiles.count(s.id))
            return PLATFORM::AUDIO_ERR_INVALID_HANDLE;
        SChannel c;
        c.sound = s.id;
        c.paused = paused;
        channels.push_back(c);
        // Computed after the push: the third channel gets index 2 and generation 3.
        ch->index = static_cast<std::uint32_t>(channels.size() - 1);
        ch->generation = ch->index + 1;
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult Set3DListenerAttributes(int, const PLATFORM::SAudioVector* p,
                                                   const PLATFORM::SAudioVector* v,
                                                   const PLATFORM::SAudioVector* f,
                                                   const PLATFORM::SAudioVector* u) override
    {
        // The vectors are not part of the text, so tests read them from the listener fields. All
        // four pointers are dereferenced and must not be null.
        calls.push_back("Set3DListenerAttributes");
        listenerPosition = *p;
        listenerVelocity = *v;
        listenerForward = *f;
        listenerUp = *u;
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult ChannelStop(PLATFORM::SAudioChannel ch) override
    {
        calls.push_back("ChannelStop " + std::to_string(ch.index));
        SChannel* c = Find(ch);
        if (!c)
            return PLATFORM::AUDIO_ERR_INVALID_HANDLE;
        c->ended = true;
        return PLATFORM::AUDIO_OK;
    }
    // A paused channel counts as playing, because Find looks only at ended. A stale handle gives
    // false together with an error.
    PLATFORM::EAudioResult ChannelIsPlaying(PLATFORM::SAudioChannel ch, bool* playing) override
    {
        calls.push_back("ChannelIsPlaying " + std::to_string(ch.index));
        *playing = Find(ch) != nullptr;
        return *playing ? PLATFORM::AUDIO_OK : PLATFORM::AUDIO_ERR_INVALID_HANDLE;
    }
    PLATFORM::EAudioResult ChannelSetPaused(PLATFORM::SAudioChannel ch, bool paused) override
    {
        calls.push_back("ChannelSetPaused " + std::to_string(ch.index) + (paused ? " true" : " false"));
        SChannel* c = Find(ch);
        if (!c)
            return PLATFORM::AUDIO_ERR_INVALID_HANDLE;
        c->paused = paused;
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult ChannelSetVolume(PLATFORM::SAudioChannel ch, float volume) override
    {
        calls.push_back("ChannelSetVolume " + std::to_string(ch.index) + " " + Num(volume));
        SChannel* c = Find(ch);
        if (!c)
            return PLATFORM::AUDIO_ERR_INVALID_HANDLE;
        c->volume = volume;
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult ChannelSetPriority(PLATFORM::SAudioChannel ch, int priority) override
    {
        calls.push_back("ChannelSetPriority " + std::to_string(ch.index) + " " + std::to_string(priority));
        SChannel* c = Find(ch);
        if (!c)
            return PLATFORM::AUDIO_ERR_INVALID_HANDLE;
        c->priority = priority;
        return PLATFORM::AUDIO_OK;
    }
    PLATFORM::EAudioResult ChannelSet3DAttributes(PLATFORM::SAudioChannel ch, const PLATFORM::SAudioVector* p,
                                                  const PLATFORM::SAudioVector* v) override
    {
        // Only the position is logged; the velocity has to be read from the channel.
        calls.push_back("ChannelSet3DAttributes " + std::to_string(ch.index) + " " + Vec(*p));
        SChannel* c = Find(ch);
        if (!c)
            return PLATFORM::AUDIO_ERR_INVALID_HANDLE;
        c->position = *p;
        c->velocity = *v;
        return PLATFORM::AUDIO_OK;
    }

    // Default stream formatting drops trailing zeros, so 0.8f reads "0.8" and 1.0f reads "1".
    // Expected strings in the tests rely on this.
    static std::string Num(float v)
    {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    static std::string Vec(const PLATFORM::SAudioVector& v) { return Num(v.x) + "," + Num(v.y) + "," + Num(v.z); }
    // Gives the file name of a live sound, or text such as "#7" for an id that is unknown or
    // released.
    std::string Name(PLATFORM::SAudioSound s) const
    {
        auto it = soundFiles.find(s.id);
        return it == soundFiles.end() ? "#" + std::to_string(s.id) : it->second;
    }

private:
    // Sounds and streams share this path and one id counter, so an id is unique across both. On
    // failure the caller's id stays 0.
    PLATFORM::EAudioResult Create(const char* what, const std::string& file, unsigned mode,
                                  PLATFORM::SAudioSound* s)
    {
        calls.push_back(std::string(what) + " " + file + " " + std::to_string(mode));
        *s = {};
        // Checked before the file, so a refused mode reports a format error even when the file is
        // missing.
        if (failFirstCreate && mode != PLATFORM::AUDIO_MODE_SOFTWARE &&
            mode != (PLATFORM::AUDIO_MODE_SOFTWARE | PLATFORM::AUDIO_MODE_3D | PLATFORM::AUDIO_MODE_LOOP_OFF))
            return PLATFORM::AUDIO_ERR_FORMAT;
        if (!PLATFORM::DataFileExists(file))
            return PLATFORM::AUDIO_ERR_FILE_NOT_FOUND;
        s->id = ++mNext;
        soundFiles[s->id] = file;
        return PLATFORM::AUDIO_OK;
    }
    // Incremented before use, which makes the first id 1 and leaves 0 for "no sound".
    std::uint32_t mNext = 0;
};
}
