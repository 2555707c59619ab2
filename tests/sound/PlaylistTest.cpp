/*
 * Checks how the playlist is read, ordered and advanced, as seen through the fake audio system. A
 * test writes the playlist and settings files before Start, then moves playback on by ending the
 * newest channel and calling Update, which has to notice the end and start the next track.
 * Draining the debug stream also empties it, so each drain returns only the announcements made
 * since the last one.
 */
#include "sound/Playlist.h"
#include "tests/sound/SoundTestSupport.h"

#include <algorithm>

using namespace TTTEST;
using SOUND::CPlaylist;

namespace
{
// Keeps the lines that start with prefix and strips it, so "Now playing a.mp3" becomes "a.mp3".
// Other output is dropped and does not disturb the comparison.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

// The stream the engine is playing (by its file name).
std::string Playing(CFakeAudioSystem& fake)
{
    // Runs from the newest channel back, so the latest start wins. Testing i before the decrement
    // takes effect stops the unsigned index from wrapping below zero.
    for (size_t i = fake.channels.size(); i-- > 0;)
        if (!fake.channels[i].ended)
            return fake.soundFiles[fake.channels[i].sound];
    return "";
}
}

TEST_F(SoundFixture, PlaylistWithCrlfAndBackslashPathsPlaysEveryTrackShuffled)
{
    // Line ends are CRLF and the paths mix both kinds of slash. Tracks must keep the slashes as
    // written but carry no '\r'.
    WriteFile("playlist.m3u", "#EXTM3U\r\n"
                              "#EXTINF:12,First\r\nData\\SFX\\Music\\a.mp3\r\n"
                              "#EXTINF:12,Second\r\nData\\SFX\\Music\\b.mp3\r\n"
                              "#EXTINF:12,Third\r\ndata/sfx/music/c.mp3\r\n");
    WriteFile("data/sfx.txt", "5 5 1");
    // Music needs a player in the world. Set before Start, this puts the first announcement in the
    // stream before any Update.
    world.players = true;
    Start();
    CPlaylist* list = engine->GetPlaylist();
    ASSERT_TRUE(list->IsActive());
    ASSERT_EQ(list->Tracks(), (std::vector<std::string>{"Data\\SFX\\Music\\a.mp3", "Data\\SFX\\Music\\b.mp3",
                                                        "data/sfx/music/c.mp3"}));
    // A sorted copy proves that the order holds each track once, whatever the shuffle gave.
    std::vector<unsigned> order = list->Order();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<unsigned>{0, 1, 2}));

    // Each track is announced as it starts, by the text after its last
    // backslash; when one ends the next in the order follows.
    std::vector<std::string> announced = Lines(CORE::DrainDebugStream(), "Now playing ");
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_FALSE(fake->channels.empty());
        // The newest channel has index size - 1 and generation size, so with one channel the
        // handle is {0, 1}.
        fake->End({static_cast<std::uint32_t>(fake->channels.size() - 1),
                   static_cast<std::uint32_t>(fake->channels.size())});
        engine->Update();
        for (auto& line : Lines(CORE::DrainDebugStream(), "Now playing "))
            announced.push_back(line);
    }
    // One start before the loop and five after it: two full rounds of three tracks.
    ASSERT_EQ(announced.size(), 6u);
    std::vector<std::string> expected;
    for (unsigned i = 0; i < 6; ++i)
    {
        // The second round repeats the first without a new shuffle, so positions run 0, 1, 2, 0,
        // 1, 2.
        const std::string& path = list->Tracks()[list->Order()[i % 3]];
        // The path with forward slashes has no backslash to cut at and is announced whole.
        expected.push_back(path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1));
    }
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), "a.mp3"), 2);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), "data/sfx/music/c.mp3"), 2);
}

TEST_F(SoundFixture, PlaylistLinesKeepTheirPairsAndBadTracksAreLeftOut)
{
    // Of four entries only the third is usable. An overlong line must still be consumed as one
    // line, or its remainder would be taken for the next title or path and shift every later pair.
    WriteFile("playlist.m3u", "#EXTM3U\n"
                              "#EXTINF:1,Too long\n" + std::string(1500, 'x') + "\n"
                              "#EXTINF:1,Missing\nData\\SFX\\Music\\nothing.mp3\n"
                              "#EXTINF:1," + std::string(1500, 'y') + "\nData\\SFX\\Music\\b.mp3\n"
                              "#EXTINF:1,No path at the end\n");
    WriteFile("data/sfx.txt", "5 5 1");
    Start();
    EXPECT_EQ(engine->GetPlaylist()->Tracks(), std::vector<std::string>{"Data\\SFX\\Music\\b.mp3"});
}

TEST_F(SoundFixture, PlaylistWhoseTracksAllFailStaysActiveWithoutFallback)
{
    WriteFile("playlist.m3u", "#EXTM3U\n#EXTINF:1,Missing\nData\\SFX\\none.mp3\n");
    WriteFile("data/sfx.txt", "5 5 1");
    Start();
    EXPECT_TRUE(engine->GetPlaylist()->IsActive());
    EXPECT_TRUE(engine->GetPlaylist()->Tracks().empty());
    // The default track replaces a missing playlist file, not one whose tracks fail to load.
    EXPECT_EQ(fake->Calls("CreateStream Data/SFX/bgmusic"), "");
}

TEST_F(SoundFixture, MusicWaitsForPlayersAndIsAnnouncedOnlyWhenItPlays)
{
    Start(); // "8 6 0": the single default track
    CPlaylist* list = engine->GetPlaylist();
    ASSERT_EQ(list->Tracks().size(), 1u);
    engine->Update();
    EXPECT_EQ(fake->Calls("PlaySound"), "") << "no player yet";
    EXPECT_EQ(CORE::DrainDebugStream(), "");

    // Update now tries to play and is refused, so an announcement made before checking the result
    // would show up here.
    fake->playResult = PLATFORM::AUDIO_ERR_OUT_OF_CHANNELS;
    world.players = true;
    engine->Update();
    EXPECT_EQ(Lines(CORE::DrainDebugStream(), "Now playing ").size(), 0u) << "the track did not start";

    fake->playResult = PLATFORM::AUDIO_OK;
    engine->Update();
    EXPECT_EQ(Lines(CORE::DrainDebugStream(), "Now playing "), std::vector<std::string>{"Data/SFX/bgmusic.mp3"});
    EXPECT_EQ(Playing(*fake), "Data/SFX/bgmusic.mp3");
    // One track starts again each time it ends.
    const size_t before = fake->channels.size();
    fake->End({static_cast<std::uint32_t>(before - 1), static_cast<std::uint32_t>(before)});
    engine->Update();
    // The restart takes a new channel, which is why the count grows by one.
    EXPECT_EQ(fake->channels.size(), before + 1);
    EXPECT_EQ(Playing(*fake), "Data/SFX/bgmusic.mp3");
}

TEST_F(SoundFixture, SwitchingPlaylistModeReloadsAndForgetsTheOldTrack)
{
    WriteFile("playlist.m3u", "#EXTM3U\n#EXTINF:1,A\nData\\SFX\\Music\\a.mp3\n");
    world.players = true;
    Start();
    ASSERT_EQ(Playing(*fake), "Data/SFX/bgmusic.mp3");
    // The index stays good after the switch because ended channels remain in the vector.
    const size_t musicChannel = fake->channels.size() - 1;
    fake->calls.clear();
    engine->SetPlaylistMode(false); // unchanged: nothing happens
    EXPECT_EQ(fake->Calls(), "");

    engine->SetPlaylistMode(true);
    // The fake does not end channels when their sound is released, so this proves an explicit
    // stop.
    EXPECT_TRUE(fake->channels[musicChannel].ended);
    EXPECT_EQ(fake->Calls("ReleaseSound"), "ReleaseSound Data/SFX/bgmusic.mp3\n");
    EXPECT_EQ(Playing(*fake), "Data\\SFX\\Music\\a.mp3");
    EXPECT_TRUE(engine->GetPlaylist()->IsJukebox());

    // Stopped by the next switch with nobody to play for: the handle is
    // cleared, so the volume touches no channel.
    world.players = false;
    engine->SetPlaylistMode(false);
    fake->calls.clear();
    const float music = 0.5f;
    engine->SetVolumes(nullptr, &music);
    // The fake logs a volume call even for a stale handle, so an empty result means that none was
    // made.
    EXPECT_EQ(fake->Calls("ChannelSetVolume"), "");
}
