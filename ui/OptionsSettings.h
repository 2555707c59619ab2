#pragma once
// The options page's values and the two settings files it rewrites.
#include <string>

namespace BEHAVIOR::MENU
{
// The values the page shows, read back from its texts.
struct SOptionValues
{
    float sfx = 10.0f;   // 0 to 10
    float music = 10.0f; // 0 to 10
    bool jukebox = false;
    bool fullscreen = false;
    int width = 800;
    int height = 600;
    bool shaders = false;
};

// Sound settings file text: the two volumes as whole numbers and the
// jukebox flag ("8 6 1").
std::string SoundSettingsText(float sfx, float music, bool jukebox);

// What saving the options did.
struct SOptionsSaved
{
    bool wroteSound = false;
    bool wroteGraphics = false;
    bool failed = false;        // a file that was due could not be written
    bool reloadRequested = false;
};

// Writes the files whose values changed since the page opened. The graphics
// file keeps every field the page does not change as it stands; the reload
// is asked for only when the window's size or mode changed and every due
// write succeeded.
SOptionsSaved SaveOptions(const SOptionValues& now, const SOptionValues& atOpening, const std::string& soundFile,
                          const std::string& graphicsFile);

// The credits file's text: each line (at most 1023 characters; a longer one
// ends the text) followed by a line feed. Empty when the file is missing.
std::string ReadCreditsText(const std::string& path);
}
