// Extended-M3U playlists as the sound engine's music reads them (without a
// sound engine: the lines are read and checked, nothing is played).
#include "sound/Playlist.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    SOUND::CPlaylist playlist;
    playlist.LoadPlaylistFile(FUZZ::InputFile(data, size, ".m3u"));
    playlist.Next();
    playlist.Previous();
    FUZZ::DrainDebugText();
    return 0;
}
