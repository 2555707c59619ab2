#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace GRAPHICS
{
// The graphics settings file ("Data/graphics/graphicsinit.dat"): six fields
// in a fixed order, each starting at the next '['; the keywords before the
// brackets are not checked. The defaults are the values of the shipped file,
// so a game whose file is lost or damaged still finds its shaders, fonts
// and textures.
struct SGraphicsSettings
{
    std::string title = "Tintrace";
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    bool wireframeFront = false;
    bool wireframeBack = true;
    std::string shaderFile = "data/graphics/shaders.obt";
    bool shadersEnabled = true;
    std::string resourceFile = "data/graphics/resources.obt";
};

// The smallest window the menus and the HUD are laid out for, and the
// largest side that is a screen rather than a typo.
inline constexpr int MinWindowWidth = 320;
inline constexpr int MinWindowHeight = 240;
inline constexpr int MaxWindowSide = 16384;

// Reads the fields in order; stops at end of input. A field that cannot be
// read keeps the shipped value: its '[' never comes (nor that of any field
// after it), its value is not a number, a resolution is not a usable window
// size (both sides then keep theirs), a file name is empty. Each such field
// is named in `unread` by its keyword ("RESOLUTION"), once; the 0 or 1
// after the shader file is named "SHADERS switch".
SGraphicsSettings ReadGraphicsSettings(std::istream& in, std::vector<std::string>* unread = nullptr);

// What the shipped value of a field (by keyword) is, as the line that
// reports an unreadable field shows it.
std::string ShippedGraphicsValue(const std::string& field);

// Writes the file as the options page saves it.
void WriteGraphicsSettings(std::ostream& out, const SGraphicsSettings& settings);
}
