#pragma once
#include <string>
#include <vector>

namespace SOUND
{
// Background music: stream tracks played one after another in a shuffled
// order, from an extended-M3U file ("jukebox") or a single track. Owned by
// the sound engine, which asks it every frame to start the next track once
// the current one has ended.
class CPlaylist
{
public:
    static constexpr size_t MaxLineLength = 1023;

    CPlaylist() = default;

    void LoadPlaylistFile(const std::string& file);
    void LoadSingleTrack(const std::string& file);
    void PlayCurrent();
    void Update();
    void Next();
    void Previous();

    bool IsActive() const { return mActive; }
    bool IsJukebox() const { return mJukebox; }
    void SetJukebox(bool jukebox) { mJukebox = jukebox; }
    const std::vector<std::string>& Tracks() const { return mTracks; }
    const std::vector<unsigned>& Order() const { return mOrder; }
    unsigned Current() const { return mCurrent; }

private:
    void Finish();

    std::vector<std::string> mTracks;
    std::vector<unsigned> mOrder;
    unsigned mCount = 0;
    unsigned mCurrent = 0;
    bool mActive = false;
    bool mJukebox = true;
};
}
