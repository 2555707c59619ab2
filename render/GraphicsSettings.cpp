#include "render/GraphicsSettings.h"

namespace GRAPHICS
{
namespace
{
// Window sizes beyond this are typos, not screens.
constexpr int kMaxWindowSide = 16384;

// Skips (white space ignored) to just after the next '['; false at end of input.
bool NextField(std::istream& in)
{
    char c = 0;
    while (in >> c)
        if (c == '[')
            return true;
    return false;
}

// Every character up to the next ']' (consumed), blanks and line ends included.
std::string BracketText(std::istream& in)
{
    std::string text;
    char c = 0;
    while (in.get(c) && c != ']')
        text.push_back(c);
    return text;
}

// A formatted read that leaves `value` alone when it fails; the stream is
// made readable again (unless it is at the end) so the next field can be found.
template <class T>
bool ReadValue(std::istream& in, T& value)
{
    T v{};
    if (in >> v)
    {
        value = v;
        return true;
    }
    if (!in.eof())
        in.clear();
    return false;
}

bool ReadFlag(std::istream& in, bool& flag)
{
    int v = 0;
    if (!ReadValue(in, v))
        return false;
    flag = v != 0;
    return true;
}

bool UsableSide(int v)
{
    return v > 0 && v <= kMaxWindowSide;
}
}

SGraphicsSettings ReadGraphicsSettings(std::istream& in)
{
    SGraphicsSettings s;

    if (!NextField(in))
        return s;
    s.title = BracketText(in);

    if (!NextField(in))
        return s;
    int width = 0;
    if (ReadValue(in, width))
    {
        if (UsableSide(width))
            s.width = width;
        char separator = 0;
        int height = 0;
        if (in >> separator && ReadValue(in, height) && UsableSide(height))
            s.height = height;
    }

    if (!NextField(in))
        return s;
    ReadFlag(in, s.fullscreen);

    if (!NextField(in))
        return s;
    if (ReadFlag(in, s.wireframeFront))
        ReadFlag(in, s.wireframeBack);

    if (!NextField(in))
        return s;
    s.shaderFile = BracketText(in);
    bool enabled = true;
    if (ReadValue(in, enabled))
        s.shadersEnabled = enabled;

    if (!NextField(in))
        return s;
    s.resourceFile = BracketText(in);
    return s;
}

void WriteGraphicsSettings(std::ostream& out, const SGraphicsSettings& s)
{
    out << "TITLE: [" << s.title << "]\n";
    out << "RESOLUTION: [" << s.width << "," << s.height << "]\n";
    out << "FULLSCREEN: [" << (s.fullscreen ? 1 : 0) << "]\n";
    out << "\n";
    out << "WIREFRAME: [" << (s.wireframeFront ? 1 : 0) << " " << (s.wireframeBack ? 1 : 0) << "]\n";
    out << "\n";
    out << "SHADERS: [" << s.shaderFile << "] " << (s.shadersEnabled ? 1 : 0) << "\n";
    out << "RESOURCES: [" << s.resourceFile << "]\n";
}
}
