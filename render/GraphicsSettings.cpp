/*
 * Turns bracketed settings text into an SGraphicsSettings and back again. ReadGraphicsSettings
 * starts from the struct's defaults and walks the fields in order, moving from one '[' to the
 * next, so a value that cannot be read does not stop the walk. The stream carries the position
 * from helper to helper, and the field counter picks the keyword to report. WriteGraphicsSettings
 * must keep the same order, because position alone tells the reader which field it has.
 */
#include "render/GraphicsSettings.h"

namespace GRAPHICS
{
namespace
{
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
    // get() keeps the blanks that >> would skip. Without a ']' the text runs to the end of input,
    // so every later field is unread too.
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
    // Text such as "abc" stays in the stream, and the search for the next '[' passes over it. At
    // end of input the stream stays failed, so that search fails as well.
    if (!in.eof())
        in.clear();
    return false;
}

bool ReadFlag(std::istream& in, bool& flag)
{
    int v = 0;
    if (!ReadValue(in, v))
        return false;
    // Any whole number but 0 turns the flag on, so 2 reads as true.
    flag = v != 0;
    return true;
}

bool ReadResolution(std::istream& in, int& width, int& height)
{
    int w = 0, h = 0;
    char separator = 0;
    // The separator may be any one non-blank character: "800,600" and "800;600" give the same
    // size.
    if (!ReadValue(in, w) || !(in >> separator) || !ReadValue(in, h))
        return false;
    if (w < MinWindowWidth || h < MinWindowHeight || w > MaxWindowSide || h > MaxWindowSide)
        return false;
    // Stored only once both sides have passed, so a refused size never pairs a new width with an
    // old height.
    width = w;
    height = h;
    return true;
}

// A file name of blanks names nothing.
bool ReadFileName(std::istream& in, std::string& name)
{
    std::string text = BracketText(in);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return false;
    name = text;
    return true;
}

const char* const FieldNames[] = {"TITLE", "RESOLUTION", "FULLSCREEN", "WIREFRAME", "SHADERS", "RESOURCES"};
// The 0 or 1 after the shader file's ']'.
const char* const ShaderSwitch = "SHADERS switch";
}

SGraphicsSettings ReadGraphicsSettings(std::istream& in, std::vector<std::string>* unread)
{
    SGraphicsSettings s;
    int field = 0;
    auto unreadable = [&] {
        if (unread)
            unread->push_back(FieldNames[field]);
    };
    // Each step reads one field; a missing '[' leaves it and every later
    // field unread.
    auto next = [&]() -> bool {
        if (NextField(in))
            return true;
        // Input that ends after FULLSCREEN arrives here with field 3 and reports WIREFRAME,
        // SHADERS, the switch and RESOURCES.
        for (; field < 6; ++field)
        {
            unreadable();
            if (unread && field == 4)
                unread->push_back(ShaderSwitch);
        }
        return false;
    };

    if (!next())
        return s;
    s.title = BracketText(in);

    ++field;
    if (!next())
        return s;
    if (!ReadResolution(in, s.width, s.height))
        unreadable();

    ++field;
    if (!next())
        return s;
    if (!ReadFlag(in, s.fullscreen))
        unreadable();

    ++field;
    if (!next())
        return s;
    bool front = false, back = false;
    // Both flags are read before either is stored, so "1 x" changes neither.
    if (ReadFlag(in, front) && ReadFlag(in, back))
    {
        s.wireframeFront = front;
        s.wireframeBack = back;
    }
    else
        unreadable();

    ++field;
    if (!next())
        return s;
    if (!ReadFileName(in, s.shaderFile))
        unreadable();
    // Read as a bool, which takes only 0 or 1: a 2 here fails and keeps the default, unlike the
    // flags above.
    bool enabled = true;
    if (ReadValue(in, enabled))
        s.shadersEnabled = enabled;
    else if (unread)
        unread->push_back(ShaderSwitch);

    ++field;
    if (!next())
        return s;
    if (!ReadFileName(in, s.resourceFile))
        unreadable();
    return s;
}

// Takes the text from a default-constructed SGraphicsSettings, the same source the reader falls
// back on, so the two cannot disagree. An unknown keyword gives an empty string.
std::string ShippedGraphicsValue(const std::string& field)
{
    const SGraphicsSettings s;
    if (field == "TITLE")
        return "\"" + s.title + "\"";
    if (field == "RESOLUTION")
        return std::to_string(s.width) + "x" + std::to_string(s.height);
    if (field == "FULLSCREEN")
        return s.fullscreen ? "full screen" : "windowed";
    if (field == "WIREFRAME")
        return std::string(s.wireframeFront ? "1" : "0") + " " + (s.wireframeBack ? "1" : "0");
    if (field == "SHADERS")
        return "\"" + s.shaderFile + "\"";
    if (field == ShaderSwitch)
        return s.shadersEnabled ? "1" : "0";
    if (field == "RESOURCES")
        return "\"" + s.resourceFile + "\"";
    return "";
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
