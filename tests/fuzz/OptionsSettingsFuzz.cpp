// The options page's save as the game runs it: the graphics and sound files
// it finds (the input) rewritten with the values the page changed, inside a
// scratch directory of the target's own. The input is one byte saying what
// changed, the graphics file, then (after the first zero byte) the sound
// file. What was rewritten must read back as the page's values, with the
// graphics fields the page does not change kept as they read before.
#include "platform/base/DataPath.h"
#include "render/GraphicsSettings.h"
#include "tests/fuzz/FuzzSupport.h"
#include "ui/OptionsSettings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
constexpr const char* SoundFile = "Data/sfx.txt";
constexpr const char* GraphicsFile = "Data/graphics/graphicsinit.dat";

GRAPHICS::SGraphicsSettings ReadGraphics(const std::string& path)
{
    std::ifstream in(PLATFORM::ResolveDataPath(path));
    return GRAPHICS::ReadGraphicsSettings(in);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(PLATFORM::ResolveDataPath(path));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

BEHAVIOR::MENU::SOptionValues Changed(std::uint8_t what)
{
    BEHAVIOR::MENU::SOptionValues now;
    if (what & 1)
        now.sfx = static_cast<float>(what % 11);
    if (what & 2)
        now.music = static_cast<float>((what >> 2) % 11);
    now.jukebox = what & 4;
    if (what & 8)
    {
        now.width = (what & 16) ? 1024 : 640;
        now.height = (what & 16) ? 768 : 480;
    }
    now.fullscreen = what & 32;
    now.shaders = what & 64;
    return now;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    scratch.Clean();
    if (size == 0)
        return 0;
    std::filesystem::create_directories("data/graphics");
    const std::uint8_t* text = data + 1;
    const std::uint8_t* end = data + size;
    const std::uint8_t* split = std::find(text, end, std::uint8_t{0});
    FUZZ::WriteFile("data/graphics/graphicsinit.dat", text, static_cast<size_t>(split - text));
    const std::uint8_t* sound = std::min(end, split + 1);
    FUZZ::WriteFile("data/sfx.txt", sound, static_cast<size_t>(end - sound));

    const GRAPHICS::SGraphicsSettings before = ReadGraphics(GraphicsFile);
    const BEHAVIOR::MENU::SOptionValues atOpening;
    const BEHAVIOR::MENU::SOptionValues now = Changed(data[0]);
    const BEHAVIOR::MENU::SOptionsSaved saved = BEHAVIOR::MENU::SaveOptions(now, atOpening, SoundFile, GraphicsFile);
    if (saved.failed)
        std::abort();
    if (saved.wroteSound && ReadAll(SoundFile) != BEHAVIOR::MENU::SoundSettingsText(now.sfx, now.music, now.jukebox))
        std::abort();
    if (saved.wroteGraphics)
    {
        const GRAPHICS::SGraphicsSettings after = ReadGraphics(GraphicsFile);
        const bool pageValues = after.width == now.width && after.height == now.height &&
                                after.fullscreen == now.fullscreen && after.shadersEnabled == now.shaders;
        const bool kept = after.title == before.title && after.wireframeFront == before.wireframeFront &&
                          after.wireframeBack == before.wireframeBack && after.shaderFile == before.shaderFile &&
                          after.resourceFile == before.resourceFile;
        if (!pageValues || !kept)
        {
            std::fprintf(stderr, "fuzz: the rewritten graphics file does not read back as saved\n");
            std::abort();
        }
    }
    FUZZ::DrainDebugText();
    return 0;
}
