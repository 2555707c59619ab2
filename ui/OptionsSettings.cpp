/*
 * Turns the option values into the two settings files and loads the credits text. SaveOptions
 * compares the new values with the opening ones, rewrites a file only when its own values changed,
 * and reports the outcome in SOptionsSaved for the caller to act on.
 */
#include "ui/OptionsSettings.h"

#include "platform/base/DataPath.h"
#include "platform/base/FileReplace.h"
#include "platform/base/LineReader.h"
#include "render/GraphicsSettings.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace BEHAVIOR::MENU
{
namespace
{
bool WriteGraphics(const std::string& path, const SOptionValues& now)
{
    const std::string resolved = PLATFORM::ResolveDataPath(path);
    // The present file is read first so that fields the page does not show survive the rewrite; if
    // it cannot be opened, the struct's defaults are used. The inner scope closes the file before
    // it is replaced.
    GRAPHICS::SGraphicsSettings settings;
    {
        std::ifstream in(resolved);
        if (in)
            settings = GRAPHICS::ReadGraphicsSettings(in);
    }
    settings.width = now.width;
    settings.height = now.height;
    settings.fullscreen = now.fullscreen;
    settings.shadersEnabled = now.shaders;
    std::ostringstream out;
    GRAPHICS::WriteGraphicsSettings(out, settings);
    return PLATFORM::ReplaceFileContents(resolved, out.str());
}
}

std::string SoundSettingsText(float sfx, float music, bool jukebox)
{
    return std::to_string(std::lround(sfx)) + " " + std::to_string(std::lround(music)) + " " + (jukebox ? "1" : "0");
}

SOptionsSaved SaveOptions(const SOptionValues& now, const SOptionValues& atOpening, const std::string& soundFile,
                          const std::string& graphicsFile)
{
    SOptionsSaved saved;
    if (now.sfx != atOpening.sfx || now.music != atOpening.music || now.jukebox != atOpening.jukebox)
    {
        saved.wroteSound = PLATFORM::ReplaceFileContents(PLATFORM::ResolveDataPath(soundFile),
                                                         SoundSettingsText(now.sfx, now.music, now.jukebox));
        saved.failed |= !saved.wroteSound;
    }
    const bool windowChanged =
        now.width != atOpening.width || now.height != atOpening.height || now.fullscreen != atOpening.fullscreen;
    if (windowChanged || now.shaders != atOpening.shaders)
    {
        saved.wroteGraphics = WriteGraphics(graphicsFile, now);
        saved.failed |= !saved.wroteGraphics;
    }
    // A failed sound write also holds back the reload, even when the graphics file was written.
    saved.reloadRequested = windowChanged && !saved.failed;
    return saved;
}

std::string ReadCreditsText(const std::string& path)
{
    std::ifstream in(PLATFORM::ResolveDataPath(path));
    std::string text;
    char line[1024];
    // When the file ends in a line feed, the last pass reads an empty line, so the text gains one
    // extra line feed.
    while (in.good())
    {
        in.getline(line, sizeof line);
        std::string s(line);
        PLATFORM::StripCarriageReturn(s);
        text += s + "\n";
    }
    return text;
}
}
