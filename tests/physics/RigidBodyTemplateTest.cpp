/*
 * Checks how template text becomes rigid body templates and how mass data is derived from their
 * points. The parser table feeds whole texts, good and broken, to ReadTemplateFile and compares
 * the names that come out and whether a message was written. The maths tests skip the parser and
 * build templates from points given as x, y, z, radius and mass, followed by a friction value. The
 * last test reads the shipped data file through the engine.
 */
#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace PHYSICS;
using MATH::SVector3f;

namespace
{
// `name` is the whole NAME line rather than the bare name, so a case can damage the label or the
// quotes. `body` must be empty or end with a newline if the end marker is to start its own line.
std::string Block(const std::string& name, const std::string& body)
{
    return "[RIGID_BODY_TEMPLATE]\n" + name + "\nFRICTION: 0.5\n" + body + "[END_RIGID_BODY_TEMPLATE]\n";
}

const std::string Point = "[POINT]\nPOSITION: (0,1,0)\nRADIUS: 1\nMASS: 2\n[END_POINT]\n";

std::vector<std::string> Names(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> names;
    // The caller owns the templates that ReadTemplateFile returns, hence the delete once the name
    // is copied.
    for (CRigidBodyTemplate* t : ReadTemplateFile(in))
    {
        names.push_back(t->mName);
        delete t;
    }
    return names;
}
}

TEST(TemplateFile, ParserTable)
{
    const std::string head = "[PHYSICS_ENGINE_TEMPLATES]\n";
    const std::string good = Block("NAME: \"A\"", Point);
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        // True when a "PHYSICS:" message is expected. A broken block is reported and ends the
        // reading: blocks before it are kept, those after it are lost. A missing header or an
        // unknown line ends the reading silently.
        bool reports;
    };
    const Case cases[] = {
        {"two blocks and the end marker", head + good + Block("  NAME: \"B\"", Point + Point) +
                                              "[END_PHYSICS_ENGINE_TEMPLATES]\n",
         {"A", "B"}, false},
        {"indented lines, CRLF ends", "  " + head + "\t" + "[RIGID_BODY_TEMPLATE]\r\nNAME: \"C\"\r\nFRICTION: 1\r\n"
                                      "[POINT]\r\nPOSITION: [1;2;3]\r\nRADIUS: 1\r\nMASS: 1\r\n[END_POINT]\r\n"
                                      "[END_RIGID_BODY_TEMPLATE]\r\n",
         {"C"}, false},
        {"text after the closing quote stays", head + Block("NAME: \"Car\" 2", Point), {"Car 2"}, false},
        {"a block without points", head + Block("NAME: \"Empty\"", ""), {"Empty"}, false},
        {"blank after the header", "[PHYSICS_ENGINE_TEMPLATES] \n" + good, {}, false},
        {"no header", good, {}, false},
        {"an unknown line ends the file", head + good + "[SOMETHING]\n" + good, {"A"}, false},
        {"no NAME:", head + good + Block("\"B\"", Point) + good, {"A"}, true},
        {"no quote", head + Block("NAME: B", Point), {}, true},
        {"no closing quote", head + Block("NAME: \"B", Point), {}, true},
        {"FRICTION misspelt", head + "[RIGID_BODY_TEMPLATE]\nNAME: \"B\"\nFRICTON: 1\n[END_RIGID_BODY_TEMPLATE]\n",
         {}, true},
        {"unreadable number", head + Block("NAME: \"B\"", "[POINT]\nPOSITION: (0,x,0)\nRADIUS: 1\nMASS: 1\n[END_POINT]\n"),
         {}, true},
        {"negative mass", head + Block("NAME: \"B\"", "[POINT]\nPOSITION: (0,0,0)\nRADIUS: 1\nMASS: -1\n[END_POINT]\n"),
         {}, true},
        {"negative radius", head + Block("NAME: \"B\"", "[POINT]\nPOSITION: (0,0,0)\nRADIUS: -2\nMASS: 1\n[END_POINT]\n"),
         {}, true},
        {"no [END_POINT]", head + Block("NAME: \"B\"", "[POINT]\nPOSITION: (0,0,0)\nRADIUS: 1\nMASS: 1\n"), {}, true},
        {"file ends inside a block", head + "[RIGID_BODY_TEMPLATE]\nNAME: \"B\"\nFRICTION: 1\n[POINT]\nPOSITION: (0,",
         {}, true},
    };
    for (const Case& c : cases)
    {
        CORE::DrainDebugStream();
        EXPECT_EQ(Names(c.text), c.names) << c.what;
        const std::string debug = CORE::DrainDebugStream();
        // Compares two booleans, so a message in a case that should stay silent fails as well.
        EXPECT_EQ(debug.find("PHYSICS:") != std::string::npos, c.reports) << c.what << ": " << debug;
    }
}

TEST(TemplateMaths, OnePointMassCentreAndInertia)
{
    CRigidBodyTemplate t("One", {{0, 1, 0, 1, 2}}, 0.5f);
    EXPECT_EQ(t.mMass, 2.0f);
    EXPECT_EQ(t.mInverseMass, 0.5f);
    ASSERT_EQ(t.mSpheres.size(), 1u);
    // A lone point is its own centre of mass, so its sphere moves from (0, 1, 0) to the origin:
    // sphere centres are kept relative to the centre of mass.
    EXPECT_EQ(t.mSpheres[0].centre, SVector3f(0, 0, 0));
    EXPECT_EQ(t.mBoundingSphere.centre, SVector3f(0, 0, 0));
    EXPECT_EQ(t.mBoundingSphere.radius, 1.0f);
    // From the point as read, at (0, 1, 0): diag(1 + 2, 1 + 0, 1 + 2).
    EXPECT_EQ(t.mBodyInertia.At(0, 0), 3.0f);
    EXPECT_EQ(t.mBodyInertia.At(1, 1), 1.0f);
    EXPECT_EQ(t.mBodyInertia.At(2, 2), 3.0f);
    EXPECT_EQ(t.mBodyInertia.At(3, 3), 1.0f);
    EXPECT_NEAR(t.mInverseBodyInertia.At(0, 0), 1.0f / 3.0f, 1e-7f);
}

TEST(TemplateMaths, TwoPointsProductsOfInertiaAndBoundingSphere)
{
    CRigidBodyTemplate t("Two", {{1, 2, 0, 1, 1}, {3, 2, 0, 2, 3}}, 0.25f);
    EXPECT_EQ(t.mMass, 4.0f);
    // Centre of mass (2.5, 2, 0): spheres at (-1.5, 0, 0) and (0.5, 0, 0).
    EXPECT_EQ(t.mSpheres[0].centre, SVector3f(-1.5f, 0, 0));
    EXPECT_EQ(t.mSpheres[1].centre, SVector3f(0.5f, 0, 0));
    // Box x in [-2.5, 2.5]: centre 0, radius max(1.5 + 1, 0.5 + 2).
    EXPECT_EQ(t.mBoundingSphere.centre, SVector3f(0, 0, 0));
    EXPECT_EQ(t.mBoundingSphere.radius, 2.5f);
    // Ixy = -(1*1*2 + 3*3*2) = -20; Ixx = 1 + 1*4 + 3*4 = 17.
    EXPECT_EQ(t.mBodyInertia.At(0, 1), -20.0f);
    EXPECT_EQ(t.mBodyInertia.At(1, 0), -20.0f);
    EXPECT_EQ(t.mBodyInertia.At(0, 0), 17.0f);
    // Iyy is 1 + 1*1 + 3*9 = 29, so the x-y block has the determinant 17*29 - 20*20 = 93. That is
    // far from zero, and the product with the inverse must come out as the identity.
    const MATH::SMatrix16 p = t.mBodyInertia * t.mInverseBodyInertia;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.At(r, c), r == c ? 1.0f : 0.0f, 1e-5f);

    // With mass 0 there is no centre of mass to divide out, so the sphere keeps its place, and the
    // inverse mass is set to 0 rather than infinity.
    CRigidBodyTemplate immobile("Immobile", {{0, 5, 0, 1, 0}}, 1);
    EXPECT_EQ(immobile.mMass, 0.0f);
    EXPECT_EQ(immobile.mInverseMass, 0.0f);
    EXPECT_EQ(immobile.mSpheres[0].centre, SVector3f(0, 5, 0)); // nothing moves with mass 0
}

TEST(TemplateFile, ShippedTemplatesReadCompletely)
{
    std::ifstream in(std::string(TT_SOURCE_DIR) + "/data/physicstemplates.obt");
    ASSERT_TRUE(in);
    CORE::DrainDebugStream();
    PHYSICS_TEST::CWorld world;
    ASSERT_GT(world.mEngine->ReadTemplates(in), 0);
    // CWorld's constructor drains the stream as well, so what is left here can only come from
    // reading the shipped file.
    EXPECT_EQ(CORE::DrainDebugStream(), "");
    for (const char* name : {"Car", "PaintShot", "ShotgunPellet", "RainDrop", "TurretShot", "Flare", "Immobile",
                             "Turret", "PowerupPad"})
    {
        CRigidBodyTemplate* t = world.mEngine->FindTemplate(name);
        // ASSERT rather than EXPECT, since the next line reads through the pointer.
        ASSERT_NE(t, nullptr) << name;
        EXPECT_FALSE(t->mSpheres.empty()) << name;
    }
    EXPECT_EQ(world.mEngine->FindTemplate("Immobile")->mMass, 0.0f);
    EXPECT_GT(world.mEngine->FindTemplate("Car")->mSpheres.size(), 1u);
}
