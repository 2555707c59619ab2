#pragma once
#include <istream>
#include <ostream>
#include <string>

namespace GRAPHICS
{
// The graphics settings file ("Data/graphics/graphicsinit.dat"): six fields
// in a fixed order, each starting at the next '['; the keywords before the
// brackets are not checked.
struct SGraphicsSettings
{
    std::string title;
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    bool wireframeFront = false;
    bool wireframeBack = false;
    std::string shaderFile;
    bool shadersEnabled = true;
    std::string resourceFile;
};

// Reads the fields in order. A field whose '[' never comes, and every field
// after it, keeps its default; a value that cannot be read (or a size that
// is not a usable window size) keeps its default too. Stops at end of input.
SGraphicsSettings ReadGraphicsSettings(std::istream& in);

// Writes the file as the options page saves it.
void WriteGraphicsSettings(std::ostream& out, const SGraphicsSettings& settings);
}
