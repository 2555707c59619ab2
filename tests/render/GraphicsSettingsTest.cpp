/*
 * Checks how graphics settings are read from text and written back: which value each bracketed
 * field yields, what falls back to a default, and that the saved layout stays the same. All tests
 * but the last go through Read, which turns a string into a stream, so each case is a plain
 * literal. Fields are found by their position, so a missing or extra pair of brackets would shift
 * every field after it. The last test reads the settings file from the source tree.
 */
#include "render/GraphicsSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using GRAPHICS::ReadGraphicsSettings;
using GRAPHICS::SGraphicsSettings;

namespace
{
// The reader returns a complete struct for whatever text it gets, so there is no error result to
// pass on.
SGraphicsSettings Read(const std::string& text)
{
    std::istringstream in(text);
    return ReadGraphicsSettings(in);
}

// Size, fullscreen, back wireframe and shader switch all differ from their defaults here, so a
// field the reader skipped would be noticed. The literals join into one string with the blank
// lines kept.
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
    EXPECT_FALSE(s.wireframeFront);
    EXPECT_TRUE(s.wireframeBack);
    EXPECT_EQ(s.shaderFile, "data/graphics/shaders.obt");
    // This switch stands after the closing bracket, not inside it like the other flags.
    EXPECT_FALSE(s.shadersEnabled);
    EXPECT_EQ(s.resourceFile, "data/graphics/resources.obt");
}

TEST(GraphicsSettings, FieldTable)
{
    struct Case
    {
        const char* text;
        const char* title;
        int width, height;
        bool fullscreen, front, back;
        const char* shaders;
        bool shadersEnabled;
        const char* resources;
    };
    // Rows that stop early also check the defaults of everything not reached, such as shaders
    // being on. Width and height are judged separately: [1024,abc] keeps 1024 and uses 600 for the
    // height. Flags accept any non-zero number, so [2] is on, but in [x 1] the unreadable first
    // value also leaves the second one off. Text such as "maybe" after the shader file does not
    // stop the resource file from being found.
    const Case cases[] = {
        // Keywords are not checked, only the order of the brackets.
        {"a [T] b [640x480] c [0] d [1 1] e [s.obt] 1 f [r.obt]", "T", 640, 480, false, true, true, "s.obt", true, "r.obt"},
        // Any single non-blank separator; blanks before numbers are skipped.
        {"[T][ 1024 x 768][0][0 0][s] 1[r]", "T", 1024, 768, false, false, false, "s", true, "r"},
        // A title keeps its blanks; an empty title stays empty.
        {"[  Paint  Race ][800,600]", "  Paint  Race ", 800, 600, false, false, false, "", true, ""},
        {"[][800,600]", "", 800, 600, false, false, false, "", true, ""},
        // Unreadable or unusable sizes keep 800 x 600.
        {"[T][abc,600][1]", "T", 800, 600, true, false, false, "", true, ""},
        {"[T][1024,abc][1]", "T", 1024, 600, true, false, false, "", true, ""},
        {"[T][0,0][0]", "T", 800, 600, false, false, false, "", true, ""},
        {"[T][-640,-480][0]", "T", 800, 600, false, false, false, "", true, ""},
        {"[T][99999,600][0]", "T", 800, 600, false, false, false, "", true, ""},
        // Unreadable flags stay off; an unreadable shader switch stays on.
        {"[T][800,600][yes][x 1][s] maybe [r]", "T", 800, 600, false, false, false, "s", true, "r"},
        {"[T][800,600][2][3 0][s] 0 [r]", "T", 800, 600, true, true, false, "s", false, "r"},
        // Line ends written on another system.
        {"TITLE: [T]\r\nRESOLUTION: [640,480]\r\nFULLSCREEN: [0]\r\n\r\nWIREFRAME: [0 0]\r\n\r\n"
         "SHADERS: [s.obt] 0\r\nRESOURCES: [r.obt]\r\n",
         "T", 640, 480, false, false, false, "s.obt", false, "r.obt"},
    };
    for (const Case& c : cases)
    {
        const SGraphicsSettings s = Read(c.text);
        // Adds the input text to a failure message, as the checks below are the same for every
        // row.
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
    }
}

TEST(GraphicsSettings, EndsAtEndOfInputWithDefaults)
{
    // Every cut of the file ends the read (no endless search for '['), and
    // what was not reached keeps its default.
    const std::string full = kStandard;
    // Runs from the empty text up to and including the whole file, hence the <= in the condition.
    for (size_t cut = 0; cut <= full.size(); ++cut)
    {
        const SGraphicsSettings s = Read(full.substr(0, cut));
        // A cut in the middle of a number may leave a shorter one, so only a usable size is asked
        // for and not a fixed value.
        EXPECT_GT(s.width, 0);
        EXPECT_GT(s.height, 0);
    }
    const SGraphicsSettings empty = Read("");
    EXPECT_EQ(empty.title, "");
    EXPECT_EQ(empty.width, 800);
    EXPECT_EQ(empty.height, 600);
    EXPECT_TRUE(empty.shadersEnabled);
    // A bracket that is never closed still yields its text up to the end of the input.
    const SGraphicsSettings titleOnly = Read("TITLE: [Tintrace");
    EXPECT_EQ(titleOnly.title, "Tintrace");
    EXPECT_EQ(titleOnly.width, 800);
}

TEST(GraphicsSettings, WrittenFileReadsBackAndKeepsTheSavedLayout)
{
    // The front wireframe flag is not set below, so its default of off is what appears as the
    // first 0 in "[0 1]".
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
    // Compared as a whole, so a change in order, spacing or blank lines fails even if the reader
    // would still accept it. Flags are written as 0 or 1, and the shader switch follows its
    // bracket.
    EXPECT_EQ(out.str(), "TITLE: [Tintrace]\n"
                         "RESOLUTION: [1280,1024]\n"
                         "FULLSCREEN: [1]\n"
                         "\n"
                         "WIREFRAME: [0 1]\n"
                         "\n"
                         "SHADERS: [data/graphics/shaders.obt] 0\n"
                         "RESOURCES: [data/graphics/resources.obt]\n");
    // Reading the output back shows that both directions agree on the order of the fields.
    const SGraphicsSettings back = Read(out.str());
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 1024);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_FALSE(back.shadersEnabled);
    EXPECT_EQ(back.resourceFile, s.resourceFile);
}

TEST(GraphicsSettings, TheShippedFileOpensTheGameWindow)
{
    // The path is built from the source folder at compile time, so the result does not depend on
    // where the test is started.
    std::ifstream in(TT_SOURCE_DIR "/data/graphics/graphicsinit.dat");
    // Without this check a missing file would give the defaults, and the size and fullscreen
    // checks below would still pass.
    ASSERT_TRUE(in);
    const SGraphicsSettings s = ReadGraphicsSettings(in);
    EXPECT_EQ(s.title, "Tintrace");
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.shaderFile, "data/graphics/shaders.obt");
    EXPECT_EQ(s.resourceFile, "data/graphics/resources.obt");
}
