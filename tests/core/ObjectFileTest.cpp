#include "core/MemoryManager.h"
#include "core/ObjectFile.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <sstream>

namespace
{
// The tree as text: name, children in parentheses, siblings by blanks.
std::string Shape(CBaseObject* first)
{
    std::string out;
    for (CBaseObject* n = first; n; n = n->mNext)
    {
        if (!out.empty())
            out += ' ';
        out += n->mName;
        if (n->mChild)
            out += "(" + Shape(n->mChild) + ")";
    }
    return out;
}

std::string LoadShape(const std::string& text)
{
    std::istringstream in(text);
    CBaseObject* chain = MANAGER::LoadObjectText(in);
    std::string shape = Shape(chain);
    while (chain)
    {
        CBaseObject* next = chain->mNext;
        delete chain;
        chain = next;
    }
    return shape;
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

CBaseObject* MakeNothingButPlain(std::istream& in) { return new CBaseObject(in); }

// A class that reads a file of its own while its block is read, as the game
// world reads its cameras file: "[ZSB "file"]" holds what that file yields.
CBaseObject* MakeSubFileHolder(std::istream& in)
{
    in.ignore(4);
    std::string file;
    ReadDelimited(in, '"', '"', file);
    for (int c; (c = in.get()) != EOF && c != ']';)
    {
    }
    auto* holder = new CBaseObject("holder of " + file, OBJECT_TYPE_NONE);
    holder->LinkNewChildren(MANAGER::LoadObjectFile(file));
    return holder;
}

void DeleteChain(CBaseObject* chain)
{
    while (chain)
    {
        CBaseObject* next = chain->mNext;
        delete chain;
        chain = next;
    }
}
}

TEST(ObjectFile, DepthFromTabsBuildsTheTree)
{
    struct Case { const char* text; const char* shape; };
    const Case cases[] = {
        {"[BAS \"a\" N A][BAS \"b\" N A]", "a b"},
        {"[BAS \"a\" N A]\n\t[BAS \"a1\" N A]\n\t[BAS \"a2\" N A]\n[BAS \"b\" N A]", "a(a1 a2) b"},
        {"[BAS \"a\" N A]\n\t\t\t[BAS \"deep\" N A]", "a(deep)"},
        {"[BAS \"a\" N A]\n\t[BAS \"a1\" N A]\n\t\t[BAS \"a11\" N A]\n[BAS \"b\" N A]", "a(a1(a11)) b"},
        // Jumps by several tabs attach to the nearest shallower block.
        {"[BAS \"a\" N A]\n\t\t\t[BAS \"x\" N A]\n\t[BAS \"y\" N A]", "a(x y)"},
        {"[BAS \"a\" N A]\n\t[BAS \"a1\" N A]\n\t\t\t[BAS \"a11\" N A]\n\t\t[BAS \"a12\" N A]", "a(a1(a11 a12))"},
        // An indented first block becomes top-level.
        {"\t\t[BAS \"first\" N A]\n[BAS \"second\" N A]", "first second"},
        {"free text between blocks\n[BAS \"a\" N A] more text\n", "a"},
        // Unknown and lower-case tags make nothing; blocks inside them still load.
        {"[XYZ [BAS \"inner\" N A] ]\n[bas \"lower\" N A]", "inner"},
        {"", ""},
        {"[BAS \"cut", "cut"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadShape(c.text), c.shape) << c.text;
}

// Pooled objects stay reachable from their pages, so a leak checker never
// reports one that is lost: the pools' own count shows it.
TEST(ObjectFile, ABorrowingTypeFromAFileStillFreesWhatTheLoaderAttached)
{
    const std::int64_t before = MEMORY::PooledObjectsInUse();
    TakeDebugText();
    std::istringstream in("[BAS \"owner\" A A]\n"
                          "\t[BAS \"pooled child\" N A]\n"
                          "\t[MDR [BAS \"mesh\" N A] \"data/models/car.md3\"]\n");
    CBaseObject* owner = MANAGER::LoadObjectText(in);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(owner->mType & OBJECT_TYPE_BORROWS);
    EXPECT_EQ(Shape(owner), "owner(pooled child mesh)");
    EXPECT_NE(TakeDebugText().find("type letter A"), std::string::npos);
    CBaseObject* copy = owner->Clone();
    delete copy;
    delete owner;
    EXPECT_EQ(MEMORY::PooledObjectsInUse(), before);
}

TEST(ObjectFile, IncludesBringTheirWholeTopLevelInPlace)
{
    CScopedTempDir dir("objfile");
    Write("three.obt", "[BAS \"i1\" N A]\n[BAS \"i2\" N A]\n[BAS \"i3\" N A]\n");
    Write("two.obt", "[BAS \"j1\" N A]\n[BAS \"j2\" N A]\n");
    EXPECT_EQ(LoadShape("[BAS \"a\" N A]\n\t[FIL \"three.obt\"]\n\t[BAS \"after\" N A]\n"),
              "a(i1 i2 i3 after)");
    EXPECT_EQ(LoadShape("[FIL \"three.obt\"]\n\t[BAS \"child\" N A]\n"), "i1 i2 i3(child)");
    EXPECT_EQ(LoadShape("[FIL \"three.obt\"][FIL \"two.obt\"]"), "i1 i2 i3 j1 j2");
    EXPECT_EQ(LoadShape("[FIL \"missing.obt\"]\n[BAS \"b\" N A]"), "b");
    EXPECT_EQ(LoadShape("[FIL \"Three.OBT\"]"), "i1 i2 i3") << "paths resolve ignoring case";
}

TEST(ObjectFile, IncludeCyclesAreRefused)
{
    CScopedTempDir dir("objcycle");
    Write("self.obt", "[BAS \"s\" N A]\n[FIL \"self.obt\"]\n");
    Write("ping.obt", "[BAS \"ping\" N A]\n[FIL \"pong.obt\"]\n");
    Write("pong.obt", "[BAS \"pong\" N A]\n[FIL \"ping.obt\"]\n");
    TakeDebugText();
    CBaseObject* self = MANAGER::LoadObjectFile("self.obt");
    EXPECT_EQ(Shape(self), "s");
    delete self;
    EXPECT_NE(TakeDebugText().find("includes itself"), std::string::npos);
    CBaseObject* ping = MANAGER::LoadObjectFile("ping.obt");
    EXPECT_EQ(Shape(ping), "ping pong");
    while (ping)
    {
        CBaseObject* next = ping->mNext;
        delete ping;
        ping = next;
    }
    TakeDebugText();
    EXPECT_EQ(MANAGER::LoadObjectFile("nothing-here.obt"), nullptr);
}

// One guard covers a whole load: a sub-file read by a class's own reader is
// refused when it is a file already being read or nests too deeply, rather
// than recursing until the reading thread's stack runs out.
TEST(ObjectFile, SubFilesOfAClassShareTheLoadsGuard)
{
    MANAGER::RegisterObjectTag("ZSB", MakeSubFileHolder);
    CScopedTempDir dir("objsub");
    Write("world.obt", "[BAS \"w\" N A]\n[ZSB \"world.obt\"]\n");
    Write("top.obt", "[BAS \"t\" N A]\n[FIL \"middle.obt\"]\n");
    Write("middle.obt", "[ZSB \"top.obt\"]\n");
    for (int i = 0; i < 20; ++i)
        Write("chain" + std::to_string(i) + ".obt", "[ZSB \"chain" + std::to_string(i + 1) + ".obt\"]\n");
    // Sixteen files are open when chain15.obt asks for chain16.obt.
    std::string nested = "holder of chain16.obt";
    for (int i = 15; i >= 1; --i)
        nested = "holder of chain" + std::to_string(i) + ".obt(" + nested + ")";
    struct Case
    {
        std::string file, shape, line;
    };
    const Case cases[] = {
        {"world.obt", "w holder of world.obt", "\"world.obt\" is already being read"},
        {"top.obt", "t holder of top.obt", "\"top.obt\" is already being read"},
        {"chain0.obt", nested, "\"chain16.obt\" is nested too deeply"},
    };
    for (const Case& c : cases)
    {
        TakeDebugText();
        CBaseObject* chain = MANAGER::LoadObjectFile(c.file);
        EXPECT_EQ(Shape(chain), c.shape) << c.file;
        DeleteChain(chain);
        EXPECT_NE(TakeDebugText().find(c.line), std::string::npos) << c.file;
    }
    // Each load starts afresh: the same file read twice in a row is no cycle.
    CBaseObject* again = MANAGER::LoadObjectFile("middle.obt");
    EXPECT_EQ(Shape(again), "holder of top.obt(t)");
    DeleteChain(again);
    TakeDebugText();
}

TEST(ObjectFile, AFileThatCannotBeOpenedIsNamed)
{
    CScopedTempDir dir("objmissing");
    TakeDebugText();
    EXPECT_EQ(MANAGER::LoadObjectFile("nowhere/objects.obt"), nullptr);
    EXPECT_NE(TakeDebugText().find("Object file \"nowhere/objects.obt\" cannot be read."), std::string::npos);
}

TEST(ObjectFile, GraphicsTagsAreRefusedOffTheMainThread)
{
    MANAGER::RegisterObjectTag("ZGL", MakeNothingButPlain, true);
    EXPECT_EQ(LoadShape("[ZGL [BAS \"gl\" N A] ][BAS \"after\" N A]"), "gl after");
    std::string shape;
    std::thread worker([&] { shape = LoadShape("[ZGL [BAS \"gl\" N A] ][BAS \"after\" N A]"); });
    worker.join();
    EXPECT_EQ(shape, "after");
    EXPECT_NE(TakeDebugText().find("ZGL"), std::string::npos);
}
