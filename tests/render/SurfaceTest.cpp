/*
 * Checks COSurface without a graphics engine: reading from a text block, cloning, and changing
 * fields by command. Replies and debug output are read back through the debug stream, which is
 * shared, so it has to be drained before exact comparisons.
 */
#include "render/Surface.h"

#include "core/DebugStream.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace GRAPHICS;

TEST(Surface, BlockGivesSizeMaterialAndDefaultTexCoords)
{
    // The last number inside the GRA block, 1, comes back as mTransparent; the two after it are
    // width and height.
    std::istringstream in("[SRF [GRA [BAS \"Panel\" N A] \"\" (0.5,0.25,1,0.75) \"\" 0 1] 360 48]");
    COSurface surface(in);
    EXPECT_EQ(surface.mName, "Panel");
    EXPECT_FLOAT_EQ(surface.mWidth, 360.0f);
    EXPECT_FLOAT_EQ(surface.mHeight, 48.0f);
    EXPECT_FLOAT_EQ(surface.mColor.w, 0.75f);
    EXPECT_TRUE(surface.mTransparent);
    EXPECT_EQ(surface.mTexture, nullptr); // no engine, no resources: nothing found
    // The corners go round the edge of the quad, not row by row.
    const MATH::SVector2<float> expected[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(surface.mTexCoords[i], expected[i]) << i;
    EXPECT_EQ(surface.GetRadius(), 0.0f);

    // The unique_ptr owns the clone; the cast pointer only borrows it.
    std::unique_ptr<CBaseObject> copy(surface.Clone());
    auto* clone = dynamic_cast<COSurface*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->mWidth, 360.0f);
    EXPECT_TRUE(clone->mTransparent);
}

TEST(Surface, CommandsSetFieldsAndFallThroughToTheGraphicsObject)
{
    // Text left by earlier tests would otherwise be taken for the first reply.
    CORE::DrainDebugStream();
    COSurface surface("Image", 10, 20);
    const struct
    {
        const char* line;
        const char* reply;
    } cases[] = {
        {"width 64", "Width set.\n"},
        {"height", "Height set.\n"},        // no number: 0
        {"color 0.1 0.2", "Color set.\n"},  // the unread components stay
        {"texture", "Texture removed.\n"},
        {"invisible", "Object invisible.\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(surface.Command(c.line)) << c.line;
        EXPECT_EQ(CORE::DrainDebugStream(), c.reply) << c.line;
    }
    EXPECT_FLOAT_EQ(surface.mWidth, 64.0f);
    EXPECT_FLOAT_EQ(surface.mHeight, 0.0f);
    EXPECT_FLOAT_EQ(surface.mColor.x, 0.1f);
    EXPECT_FLOAT_EQ(surface.mColor.y, 0.2f);
    // Only two numbers were given, so z keeps the 1 it had.
    EXPECT_FLOAT_EQ(surface.mColor.z, 1.0f);
    EXPECT_FALSE(surface.IsVisible());
    // A command that nobody in the chain knows returns false.
    EXPECT_FALSE(surface.Command("depth 3"));

    surface.PrintDebug(0);
    EXPECT_EQ(CORE::DrainDebugStream(), "Image (INVISIBLE)\n  Color: (0.1,0.2,1,1)\n  Width: 64\n  Height: 0\n");
}
