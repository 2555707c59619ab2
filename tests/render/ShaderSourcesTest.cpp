/*
 * Passes hand-written text to ExtractShaderSources and checks which stage sources it finds and
 * what they contain. It works on strings alone, without a window or GL context.
 */
#include "render/ShaderProgram.h"

#include <gtest/gtest.h>

using GRAPHICS::ExtractShaderSources;

namespace
{
// Builds one well-formed element. The extra NAME attribute and the line breaks around the CDATA
// section must not reach the extracted source.
std::string Element(const char* stage, const char* source)
{
    return std::string("<RmGLShader NAME=\"x\" PIXEL_SHADER=\"") + stage + "\">\n<![CDATA[" + source +
           "]]>\n</RmGLShader>\n";
}
}

TEST(ShaderSources, ElementsInEitherOrderAndTheStageLetter)
{
    struct Case
    {
        std::string text;
        bool hasVertex, hasFragment;
        const char* vertex;
        const char* fragment;
    };
    // The third row shows that lower-case "true" counts as a vertex stage. In the fourth, two
    // fragment elements leave the later source, "second". An unclosed CDATA must not borrow the
    // end mark of the element after it.
    const Case cases[] = {
        {Element("FALSE", "v") + Element("TRUE", "f"), true, true, "v", "f"},
        {Element("TRUE", "f") + Element("FALSE", "v"), true, true, "v", "f"},
        {Element("true", "lower") + Element("TRUE", "f"), true, true, "lower", "f"},
        {Element("TRUE", "first") + Element("TRUE", "second"), false, true, "", "second"},
        // Broken elements are skipped; the rest still counts.
        {"<RmGLShader PIXEL_SHADER=\"TRUE\"> no cdata </RmGLShader>" + Element("FALSE", "v"), true, false, "v", ""},
        {"<RmGLShader PIXEL_SHADER=\"TRUE\"><![CDATA[never closed </RmGLShader>" + Element("FALSE", "v"), true, false,
         "v", ""},
        {Element("FALSE", "v") + "<RmGLShader PIXEL_SHADER=\"TRUE\"><![CDATA[f]]>", true, false, "v", ""},
        {"<RmGLShader>no attribute<![CDATA[x]]></RmGLShader>", false, false, "", ""},
        {"", false, false, "", ""},
        {"<RmGLShader PIXEL_SHADER=\"", false, false, "", ""},
    };
    for (const Case& c : cases)
    {
        auto s = ExtractShaderSources(c.text);
        EXPECT_EQ(s.hasVertex, c.hasVertex) << c.text;
        EXPECT_EQ(s.hasFragment, c.hasFragment) << c.text;
        EXPECT_EQ(s.vertex, c.vertex) << c.text;
        EXPECT_EQ(s.fragment, c.fragment) << c.text;
    }
}

TEST(ShaderSources, CdataEndIsSearchedAfterItsStart)
{
    // A search for the end mark from the element's start would stop at the stray one, which lies
    // before the text begins.
    auto s = ExtractShaderSources(
        "<RmGLShader PIXEL_SHADER=\"FALSE\"> ]]> <![CDATA[real]]></RmGLShader>" + Element("TRUE", "f"));
    EXPECT_EQ(s.vertex, "real");
}
