#pragma once
// Shared helpers of the console tests: a temporary working directory, a
// measured-by-hand font, a tiny image writer and a started library.
#include "console/ConsoleCommands.h"
#include "console/ConsoleFont.h"
#include "console/ConsoleLib.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleVariables.h"
#include "platform/base/Clock.h"
#include "platform/WindowMessages.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace CONSOLETEST
{
namespace fs = std::filesystem;

// The tests' temporary folder with the console's data folder in it.
class CTempDir : public CScopedTempDir
{
public:
    CTempDir() : CScopedTempDir("console", {"data/console"}) {}
};

inline void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An uncompressed 32-bit TGA, first row at the top; colour(x, y) gives RGBA.
inline void WriteTga(const fs::path& path, int w, int h, const std::function<std::uint32_t(int, int)>& colour)
{
    // The 18-byte header stores sizes low byte first, so a width of 256 becomes 0, 1. In 0x28 the
    // bit 0x20 puts the first row at the top and the 8 counts the alpha bits.
    std::vector<unsigned char> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        static_cast<unsigned char>(w & 255), static_cast<unsigned char>(w >> 8),
                                        static_cast<unsigned char>(h & 255), static_cast<unsigned char>(h >> 8),
                                        32, 0x28};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // RGBA has red in the highest byte, the file wants blue first: 0xFF0000FF, opaque red,
            // is written as 0, 0, 255, 255.
            const std::uint32_t c = colour(x, y);
            bytes.push_back(static_cast<unsigned char>(c >> 8));  // b
            bytes.push_back(static_cast<unsigned char>(c >> 16)); // g
            bytes.push_back(static_cast<unsigned char>(c >> 24)); // r
            bytes.push_back(static_cast<unsigned char>(c));       // a
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every printable ASCII character 'width' pixels wide, lines 'height' tall.
inline std::unique_ptr<CONSOLE::CConsoleFont> MakeFont(int width = 10, int height = 10)
{
    auto font = std::make_unique<CONSOLE::CConsoleFont>();
    font->SetLineHeight(height);
    for (int c = 32; c < 256; ++c)
        font->SetGlyph(static_cast<unsigned char>(c), width);
    return font;
}

inline unsigned gModifiers = 0;
inline unsigned TestModifiers() { return gModifiers; }
inline int gBeeps = 0;
inline void CountBeep() { ++gBeeps; }

// The library started in a temporary directory with hand-made fonts, a
// manual clock and a beep counter.
class CLibFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory comes first so that files the library opens by relative path land in it.
        mDir = std::make_unique<CTempDir>();
        CONSOLE::CConsoleLog::ForgetStarted();
        PLATFORM::SetClock(&mClock);
        gModifiers = 0;
        CONSOLE::SetModifierSource(TestModifiers);
        CONSOLE::SetBeepHandler(CountBeep);
        gBeeps = 0;
        CONSOLE::LibInit(800, 600);
        console().SetFont(MakeFont(), 1);
        console().SetFont(MakeFont(), 2);
    }
    void TearDown() override
    {
        // The library stops while its clock and directory still exist. The clock is then unhooked
        // because mClock dies with the fixture.
        CONSOLE::LibShutdown();
        CONSOLE::SetBeepHandler(nullptr);
        PLATFORM::SetClock(nullptr);
        CONSOLE::SetModifierSource(nullptr);
        mDir.reset();
    }
    static CONSOLE::CConsoleLib& console() { return *CONSOLE::gConsole; }
    static CONSOLE::CConsoleCommandManager& commands() { return *CONSOLE::gConsoleCommands; }
    static CONSOLE::CConsoleVariableManager& variables() { return *CONSOLE::gConsoleVariables; }

    // Output lines printed since the last call.
    std::vector<std::string> Printed()
    {
        // mSeen is an index into the output, not a line identity. If the count has dropped below
        // it, nothing is returned and mSeen moves down to the new count.
        std::vector<std::string> lines;
        for (int i = mSeen; i < console().OutputCount(); ++i)
            lines.push_back(console().OutputLine(i).Text());
        mSeen = console().OutputCount();
        return lines;
    }
    void Forget() { Printed(); }
    // Opens the console and types the text followed by Enter.
    void Type(const std::string& text, bool enter = true)
    {
        if (console().GetState() != CONSOLE::StateOpen)
            console().SetState(CONSOLE::StateOpen);
        // The unsigned type passes codes above 127 as positive key values.
        for (unsigned char c : text)
            console().Key(c, 0, 0);
        if (enter)
            console().Key(13, 0, 0);
    }

    PLATFORM::CManualClock mClock;
    std::unique_ptr<CTempDir> mDir;
    int mSeen = 0;
};

// Compares whole lines; a line that merely contains the text does not count.
inline bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l == text)
            return true;
    return false;
}
}
