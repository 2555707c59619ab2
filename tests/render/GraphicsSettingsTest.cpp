/*
 * Checks how graphics settings are read from text and written back. Most tests feed a string
 * through an in-memory stream to ReadGraphicsSettings and compare the returned struct; the last
 * one opens the settings file in the source tree instead. Reading does not fail as a whole: a
 * field that cannot be used falls back to a built-in value, and its name goes into an optional
 * list that the table test compares. The writer is checked against exact text and then by reading
 * its output again. The tests share only the constant sample text and a small helper, so they can
 * run in any order.
 */
#include "render/GraphicsSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using GRAPHICS::ReadGraphicsSettings;
using GRAPHICS::SGraphicsSettings;

namespace
{
// Leaves out the optional list of unread fields, so a test using this helper sees a fallback only
// through the values themselves.
SGraphicsSettings Read(const std::string& text)
{
    std::istringstream in(text);
    return ReadGraphicsSettings(in);
}

// Size, fullscreen flag and shader switch differ here from the fallback values (800 x 600, off,
// on), so a reader that merely returned its defaults would fail the first test.
const char* const kStandard = "TITLE: [Tintrace]\n"
                              "RESOLUTION: [1024,768]\n"
                              "FULLSCREEN: [1]\n"
                              "\n"
                              "WIREFRAME: [0 1]\n"
                              "\n"
                              "SHADERS: [data/graphics/shaders.obt] 0\n"
                              "RESOURCES: [data/graphics/resources.obt]\n";
}

TEST(GraphicsSettings, ReadsEveryFieldOfTheSavedFile)
{
    const SGraphicsSettings s = Read(kStandard);
    EXPECT_EQ(s.title, "Tintrace");
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
    EXPECT_TRUE(s.fullscreen);
    // The first number in the brackets is the front side, the second the back: [0 1] gives false,
    // then true.
    EXPECT_FALSE(s.wireframeFront);
    EXPECT_TRUE(s.wireframeBack);
    EXPECT_EQ(s.shaderFile, "data/graphics/shaders.obt");
    EXPECT_FALSE(s.shadersEnabled);
    EXPECT_EQ(s.resourceFile, "data/graphics/resources.obt");
}

// Every field that cannot be read keeps the shipped file's value and is
// named, so a damaged file still finds the shaders and the resources.
TEST(GraphicsSettings, FieldTable)
{
    struct Case
    {
        const char* text;
        const char* title;
        // The two numbers stand or fall together: [1024,abc] gives 800 x 600, not 1024 x 600.
        int width, height;
        bool fullscreen, front, back;
        const char* shaders;
        bool shadersEnabled;
        const char* resources;
        // Expected field names in reading order, joined by single blanks. "SHADERS switch" stands
        // for the number after the shader bracket and is reported apart from "SHADERS", the file
        // name: with [  ] 0 the name falls back while the switch is still read as off.
        const char* unread;
    };
    const char* const S = "data/graphics/shaders.obt";
    const char* const R = "data/graphics/resources.obt";
    // What is reported when the input ends right after the size.
    const char* const Rest = "FULLSCREEN WIREFRAME SHADERS SHADERS switch RESOURCES";
    const Case cases[] = {
        // Keywords are not checked, only the order of the brackets.
        {"a [T] b [640x480] c [0] d [1 1] e [s.obt] 1 f [r.obt]", "T", 640, 480, false, true, true, "s.obt", true, "r.obt", ""},
        // Any single non-blank separator; blanks before numbers are skipped.
        {"[T][ 1024 x 768][0][0 0][s] 1[r]", "T", 1024, 768, false, false, false, "s", true, "r", ""},
        // A title keeps its blanks; an empty title stays empty; what is
        // missing is shipped.
        {"[  Paint  Race ][800,600]", "  Paint  Race ", 800, 600, false, false, true, S, true, R, Rest},
        {"[][800,600]", "", 800, 600, false, false, true, S, true, R, Rest},
        // An unreadable or unusable size keeps 800 x 600, both sides.
        {"[T][abc,600][1][0 0][s] 1[r]", "T", 800, 600, true, false, false, "s", true, "r", "RESOLUTION"},
        {"[T][1024,abc][1][0 0][s] 1[r]", "T", 800, 600, true, false, false, "s", true, "r", "RESOLUTION"},
        {"[T][0,0][0][0 0][s] 1[r]", "T", 800, 600, false, false, false, "s", true, "r", "RESOLUTION"},
        {"[T][-640,-480][0][0 0][s] 1[r]", "T", 800, 600, false, false, false, "s", true, "r", "RESOLUTION"},
        {"[T][99999,600][0][0 0][s] 1[r]", "T", 800, 600, false, false, false, "s", true, "r", "RESOLUTION"},
        {"[T][319,240][0][0 0][s] 1[r]", "T", 800, 600, false, false, false, "s", true, "r", "RESOLUTION"},
        {"[T][320,239][0][0 0][s] 1[r]", "T", 800, 600, false, false, false, "s", true, "r", "RESOLUTION"},
        {"[T][320,240][0][0 0][s] 1[r]", "T", 320, 240, false, false, false, "s", true, "r", ""},
        // Unreadable flags and switches keep the shipped ones.
        {"[T][800,600][yes][x 1][s] maybe [r]", "T", 800, 600, false, false, true, "s", true, "r",
         "FULLSCREEN WIREFRAME SHADERS switch"},
        {"[T][800,600][2][3 0][s] 0 [r]", "T", 800, 600, true, true, false, "s", false, "r", ""},
        // A file name of blanks names no file.
        {"[T][800,600][0][0 0][  ] 0 [\t]", "T", 800, 600, false, false, false, S, false, R, "SHADERS RESOURCES"},
        // Nothing at all.
        {"", "Tintrace", 800, 600, false, false, true, S, true, R, "TITLE RESOLUTION FULLSCREEN WIREFRAME SHADERS SHADERS switch RESOURCES"},
        {"garbage without brackets", "Tintrace", 800, 600, false, false, true, S, true, R,
         "TITLE RESOLUTION FULLSCREEN WIREFRAME SHADERS SHADERS switch RESOURCES"},
        // Line ends written on another system.
        {"TITLE: [T]\r\nRESOLUTION: [640,480]\r\nFULLSCREEN: [0]\r\n\r\nWIREFRAME: [0 0]\r\n\r\n"
         "SHADERS: [s.obt] 0\r\nRESOURCES: [r.obt]\r\n",
         "T", 640, 480, false, false, false, "s.obt", false, "r.obt", ""},
    };
    for (const Case& c : cases)
    {
        std::istringstream in(c.text);
        // A new list per case, so names from one case cannot show up in the next.
        std::vector<std::string> unread;
        const SGraphicsSettings s = ReadGraphicsSettings(in, &unread);
        // Adds the input text to any failure below, since the cases share the same check lines.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(s.wireframeFront, c.front);
        EXPECT_EQ(s.wireframeBack, c.back);
        EXPECT_EQ(s.shaderFile, c.shaders);
        EXPECT_EQ(s.shadersEnabled, c.shadersEnabled);
        EXPECT_EQ(s.resourceFile, c.resources);
        std::string names;
        for (const std::string& field : unread)
            names += (names.empty() ? "" : " ") + field;
        EXPECT_EQ(names, c.unread);
    }
}

TEST(GraphicsSettings, EndsAtEndOfInputWithTheShippedValues)
{
    // Every cut of the file ends the read (no endless search for '['), and
    // what was not reached keeps the shipped value.
    const std::string full = kStandard;
    // The bound is inclusive, so both the empty text and the whole file are tried.
    for (size_t cut = 0; cut <= full.size(); ++cut)
    {
        const SGraphicsSettings s = Read(full.substr(0, cut));
        // A cut inside a number leaves a shorter one that still parses: "[1024,76" reads as 1024 x
        // 76. That height is under the minimum, so the pair must fall back to 800 x 600 rather
        // than open a tiny window.
        EXPECT_GE(s.width, GRAPHICS::MinWindowWidth);
        EXPECT_GE(s.height, GRAPHICS::MinWindowHeight);
        // A cut just after an opening bracket leaves an empty name, which must not replace the
        // fallback path.
        EXPECT_FALSE(s.shaderFile.empty());
        EXPECT_FALSE(s.resourceFile.empty());
    }
    const SGraphicsSettings titleOnly = Read("TITLE: [Tintrace");
    EXPECT_EQ(titleOnly.title, "Tintrace");
    EXPECT_EQ(titleOnly.width, 800);
}

TEST(GraphicsSettings, WrittenFileReadsBackAndKeepsTheSavedLayout)
{
    // wireframeFront is not set, so the 0 expected in the written [0 1] also pins its default.
    SGraphicsSettings s;
    s.title = "Tintrace";
    s.width = 1280;
    s.height = 1024;
    s.fullscreen = true;
    s.wireframeBack = true;
    s.shaderFile = "data/graphics/shaders.obt";
    s.shadersEnabled = false;
    s.resourceFile = "data/graphics/resources.obt";
    std::ostringstream out;
    GRAPHICS::WriteGraphicsSettings(out, s);
    // The reader ignores keywords, so reading back alone would not notice a changed label or a
    // lost blank line; only this exact comparison does.
    EXPECT_EQ(out.str(), "TITLE: [Tintrace]\n"
                         "RESOLUTION: [1280,1024]\n"
                         "FULLSCREEN: [1]\n"
                         "\n"
                         "WIREFRAME: [0 1]\n"
                         "\n"
                         "SHADERS: [data/graphics/shaders.obt] 0\n"
                         "RESOURCES: [data/graphics/resources.obt]\n");
    // Size, fullscreen and shader switch again differ from the fallbacks, so these checks show
    // that the written values were really read.
    const SGraphicsSettings back = Read(out.str());
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 1024);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_FALSE(back.shadersEnabled);
    EXPECT_EQ(back.resourceFile, s.resourceFile);
}

TEST(GraphicsSettings, TheShippedFileOpensTheGameWindow)
{
    std::ifstream in(TT_SOURCE_DIR "/data/graphics/graphicsinit.dat");
    // Must stop the test here: empty input yields the same values as expected below, so a file
    // that did not open could otherwise go unnoticed.
    ASSERT_TRUE(in);
    const SGraphicsSettings s = ReadGraphicsSettings(in);
    EXPECT_EQ(s.title, "Tintrace");
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.shaderFile, "data/graphics/shaders.obt");
    EXPECT_EQ(s.resourceFile, "data/graphics/resources.obt");
}
