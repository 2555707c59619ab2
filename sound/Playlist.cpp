/*
 * Loads music tracks into the sound engine as streams and plays them one at a time in a shuffled
 * order. Both loaders end in Finish, which builds the order, marks the playlist active and tries
 * to start a track. From then on Update moves on whenever the engine reports no music playing.
 * mCurrent indexes mOrder, whose entries index mTracks.
 */
#include "sound/Playlist.h"

#include "core/BaseObject.h"
#include "core/math/Random.h"
#include "platform/base/DataPath.h"
#include "platform/base/LineReader.h"
#include "sound/SoundEngine.h"
#include "sound/SoundWorld.h"

#include <fstream>
#include <utility>

namespace SOUND
{
void CPlaylist::LoadPlaylistFile(const std::string& file)
{
    std::ifstream in(PLATFORM::ResolveDataPath(file), std::ios::binary);
    // A file that cannot be opened leaves the playlist inactive, which the engine's ReadSettings
    // takes as the cue to load the default track. A file that opens but yields no track still ends
    // up active.
    if (!in)
        return;
    std::string line;
    PLATFORM::ReadLine(in, line); // the "#EXTM3U" header, whatever its line end
    CSoundEngine* engine = CSoundEngine::Instance;
    for (;;)
    {
        std::string info, path;
        if (!PLATFORM::ReadLine(in, info))
            break;
        if (!PLATFORM::ReadLine(in, path))
            break;
        // An over-long line is one line all the same: its track is left out
        // and the next pair starts where it should.
        if (path.empty() || path.size() > MaxLineLength)
            continue;
        // The path is kept as written: it names the stream and is announced;
        // the audio layer resolves separators and case when it opens it.
        if (engine && engine->LoadStream(path, path))
            mTracks.push_back(path);
    }
    Finish();
}

void CPlaylist::LoadSingleTrack(const std::string& file)
{
    CSoundEngine* engine = CSoundEngine::Instance;
    if (PLATFORM::DataFileExists(file) && engine && engine->LoadStream(file, file))
    {
        mTracks.clear();
        mTracks.push_back(file);
    }
    Finish();
}

void CPlaylist::Finish()
{
    mCount = static_cast<unsigned>(mTracks.size());
    mOrder.resize(mCount);
    for (unsigned i = 0; i < mCount; ++i)
        mOrder[i] = i;
    if (mCount > 0)
        for (unsigned i = 0; i < mCount; ++i)
        {
            // Each pass swaps two random places, so mOrder stays a permutation and no track is
            // repeated within a round.
            const int a = MATH::RandomInt(0, static_cast<int>(mCount) - 1);
            const int b = MATH::RandomInt(0, static_cast<int>(mCount) - 1);
            std::swap(mOrder[static_cast<unsigned>(a)], mOrder[static_cast<unsigned>(b)]);
        }
    mActive = true;
    PlayCurrent();
}

void CPlaylist::PlayCurrent()
{
    CSoundEngine* engine = CSoundEngine::Instance;
    if (mCount == 0 || !engine || !SoundWorld().HasPlayers())
        return;
    const std::string& path = mTracks[mOrder[mCurrent % mCount]];
    engine->PlayMusic(path);
    // The title is announced only if the stream really started.
    if (!engine->IsMusicPlaying())
        return;
    const size_t slash = path.rfind('\\');
    DebugLine("Now playing " + (slash == std::string::npos ? path : path.substr(slash + 1)));
}

void CPlaylist::Update()
{
    CSoundEngine* engine = CSoundEngine::Instance;
    if (!mActive || !engine || engine->IsMusicPlaying())
        return;
    if (mCount > 0)
    {
        mCurrent = (mCurrent + 1) % mCount;
        PlayCurrent();
    }
}

void CPlaylist::Next()
{
    if (mCount == 0 || !mActive)
        return;
    mCurrent = (mCurrent + 1) % mCount;
    PlayCurrent();
}

void CPlaylist::Previous()
{
    if (mCount == 0 || !mActive)
        return;
    // Adding mCount first keeps the unsigned value from wrapping below zero: with 3 tracks,
    // position 0 goes to (0 + 3 - 1) % 3 = 2.
    mCurrent = (mCurrent + mCount - 1) % mCount;
    PlayCurrent();
}
}
