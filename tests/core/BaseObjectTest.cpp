/*
 * Exercises the object tree node: linking, lookup, traversal, copying, commands, debug listing,
 * reading from text and numeric flags. Siblings form a doubly linked chain below a parent, so the
 * link tests walk mNext and also compare mPrev and mParent, which a wrong splice would leave
 * stale. Nodes made with new and linked below an ordinary parent are left for it to delete, while
 * a node that was unlinked or copied is deleted by the test. Command replies go to the shared
 * debug stream, which has to be drained before a reply can be compared exactly.
 */
#include "core/BaseObject.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

namespace
{
// Follows mNext from the given node, so earlier siblings and children do not appear. A null start
// gives an empty list.
std::vector<std::string> Names(CBaseObject* first)
{
    std::vector<std::string> names;
    for (CBaseObject* n = first; n; n = n->mNext)
        names.push_back(n->mName);
    return names;
}

// Counts Update calls so traversal rules can be observed.
class CCounting : public CBaseObject
{
public:
    explicit CCounting(const std::string& name) : CBaseObject(name) {}
    // The count goes up before the base class carries the walk on to the children, so a child's
    // count also shows whether its parent's turn came.
    void Update() override { ++updates; CBaseObject::Update(); }
    void Draw() override { ++draws; CBaseObject::Draw(); }
    int updates = 0, draws = 0;
};

// A class that refuses to be copied.
class CUncopyable : public CBaseObject
{
public:
    explicit CUncopyable(const std::string& name) : CBaseObject(name) {}
    // A null result tells the copying parent to leave this child out.
    CBaseObject* Clone() override { return nullptr; }
};
}

TEST(BaseObjectLinks, NewChildrenComeAfterExistingOnesAsAWholeChain)
{
    CBaseObject root("root");
    root.LinkNewChildren(new CBaseObject("a"));
    CBaseObject* b = new CBaseObject("b");
    CBaseObject* c = new CBaseObject("c");
    CBaseObject* d = new CBaseObject("d");
    // x->LinkAfter(y) puts y behind x, not x behind y. These two calls build b, c, d, still
    // without a parent.
    b->LinkAfter(c);
    c->LinkAfter(d);
    // A node from the middle of a chain attaches the chain from its first node.
    EXPECT_TRUE(root.LinkNewChildren(c));
    EXPECT_EQ(Names(root.mChild), (std::vector<std::string>{"a", "b", "c", "d"}));
    for (CBaseObject* n = root.mChild; n; n = n->mNext)
        EXPECT_EQ(n->mParent, &root);
    EXPECT_FALSE(root.LinkNewChildren(c)) << "a chain that has a parent is refused";
    EXPECT_FALSE(root.LinkNewChildren(nullptr));
}

TEST(BaseObjectLinks, LinkAfterSplicesAWholeChainBeforeTheNextSibling)
{
    CBaseObject root("root");
    CBaseObject* a = new CBaseObject("a");
    root.LinkNewChildren(a);
    // The receiver already has a parent, so z becomes a child of root as well.
    a->LinkAfter(new CBaseObject("z"));
    CBaseObject* x = new CBaseObject("x");
    x->LinkAfter(new CBaseObject("y"));
    // x brings y along: a must now lead to x, the tail y must lead to z, and both newcomers take
    // root as their parent.
    a->LinkAfter(x);
    EXPECT_EQ(Names(root.mChild), (std::vector<std::string>{"a", "x", "y", "z"}));
    for (CBaseObject* n = root.mChild; n; n = n->mNext)
    {
        EXPECT_EQ(n->mParent, &root);
        if (n->mNext)
        {
            EXPECT_EQ(n->mNext->mPrev, n);
        }
    }
}

TEST(BaseObjectLinks, LinkAfterWithinOneChain)
{
    // One case is the call node->LinkAfter(obj) on a fresh chain a, b, c; after is the order
    // expected from it.
    struct SCase
    {
        const char* node;
        const char* obj;
        std::vector<std::string> after;
    };
    // The piece that moves runs from obj to the end of the chain. If it holds the node itself,
    // hanging it behind that node would close a loop. For a and c the piece is c alone, which is
    // cut from the end and put before b, giving a, c, b. For a and b the piece is b, c, which
    // lands where it was.
    const SCase cases[] = {
        // The piece from obj on holds the node: refused, nothing moves.
        {"b", "a", {"a", "b", "c"}},
        {"c", "a", {"a", "b", "c"}},
        {"c", "b", {"a", "b", "c"}},
        // A later piece moves up behind the node.
        {"a", "c", {"a", "c", "b"}},
        {"a", "b", {"a", "b", "c"}},
    };
    for (const SCase& k : cases)
    {
        // The tree is built anew for each case because a successful call changes the order.
        CBaseObject root("root");
        std::map<std::string, CBaseObject*> nodes;
        for (const char* name : {"a", "b", "c"})
        {
            nodes[name] = new CBaseObject(name);
            root.LinkNewChildren(nodes[name]);
        }
        nodes[k.node]->LinkAfter(nodes[k.obj]);
        ASSERT_EQ(Names(root.mChild), k.after) << k.node << "->LinkAfter(" << k.obj << ")";
        // The parent must point at the true head of the chain, which has no predecessor.
        EXPECT_EQ(root.mChild->mPrev, nullptr);
        for (CBaseObject* n = root.mChild; n; n = n->mNext)
        {
            EXPECT_EQ(n->mParent, &root);
            if (n->mNext)
            {
                EXPECT_EQ(n->mNext->mPrev, n);
            }
        }
    }
}

TEST(BaseObjectLinks, UnlinkKeepsChildrenAndFixesTheChain)
{
    CBaseObject root("root");
    CBaseObject* a = new CBaseObject("a");
    CBaseObject* b = new CBaseObject("b");
    root.LinkNewChildren(a);
    root.LinkNewChildren(b);
    a->LinkNewChildren(new CBaseObject("a1"));
    a->Unlink();
    // Taking out the first child moves the parent's mChild on to the next one, whose back link
    // becomes null.
    EXPECT_EQ(root.mChild, b);
    EXPECT_EQ(b->mPrev, nullptr);
    EXPECT_EQ(a->mParent, nullptr);
    ASSERT_NE(a->mChild, nullptr);
    EXPECT_EQ(a->mChild->mName, "a1");
    // Once unlinked, the node is out of reach of root's destructor, so it is deleted here, after
    // its child has been looked at.
    delete a;
}

TEST(BaseObjectLinks, BorrowingNodeOnlyDetachesItsChildren)
{
    // OBJECT_TYPE_BORROWS keeps the holder from deleting its children. That matters here because
    // first lives on the stack.
    CBaseObject* holder = new CBaseObject("holder", OBJECT_TYPE_BORROWS);
    CBaseObject first("one");
    CBaseObject* second = new CBaseObject("two");
    first.LinkAfter(second);
    holder->LinkNewChildren(&first);
    delete holder;
    EXPECT_EQ(first.mParent, nullptr);
    EXPECT_EQ(second->mParent, nullptr);
    // Just the parent links are cleared; the two siblings stay joined.
    EXPECT_EQ(first.mNext, second);
}

TEST(BaseObjectLookup, FindChildIsDirectFindObjectCoversFollowingSiblings)
{
    CBaseObject root("root");
    CBaseObject* a = new CBaseObject("a");
    CBaseObject* b = new CBaseObject("b");
    root.LinkNewChildren(a);
    root.LinkNewChildren(b);
    a->LinkNewChildren(new CBaseObject("deep"));
    b->LinkNewChildren(new CBaseObject("later"));
    EXPECT_EQ(root.FindChild("deep"), nullptr);
    EXPECT_EQ(root.FindChild("b"), b);
    EXPECT_NE(root.FindObject("deep"), nullptr);
    // The search from a goes on into b and finds the node below it, so a hit need not lie in the
    // subtree of the node that was asked.
    EXPECT_NE(a->FindObject("later"), nullptr) << "following siblings are searched too";
    EXPECT_EQ(root.FindObject("Deep"), nullptr) << "names match exactly";
    // A whole name counts as its own suffix.
    EXPECT_EQ(root.FindChildBySuffix("b"), b);
}

TEST(BaseObjectTraversal, PausedNodesAreDrawnButNotUpdatedDeadOnesAreCleaned)
{
    CBaseObject root("root");
    CCounting* paused = new CCounting("paused");
    CCounting* child = new CCounting("child");
    CCounting* dead = new CCounting("dead");
    root.LinkNewChildren(paused);
    paused->LinkNewChildren(child);
    root.LinkNewChildren(dead);
    // "deactivate" clears the active and the visible bit together, so "visible" has to follow to
    // get a node that is drawn but not updated.
    paused->Command("deactivate");
    paused->Command("visible");
    // The bit is a mark: the node stays linked and is passed over until Clean takes it out. The
    // pointer is not used after that.
    dead->mState |= OBJECT_STATE_DEAD;
    root.Update();
    root.Draw();
    EXPECT_EQ(paused->updates, 0);
    // The child was not paused itself; it is skipped because the walk stops at its paused parent.
    EXPECT_EQ(child->updates, 0);
    EXPECT_EQ(paused->draws, 1);
    EXPECT_EQ(child->draws, 1);
    EXPECT_EQ(dead->updates + dead->draws, 0);
    root.Clean();
    EXPECT_EQ(Names(root.mChild), (std::vector<std::string>{"paused"}));
    // Drains the replies of the two commands so that they do not reach a later test.
    TakeDebugText();
}

TEST(BaseObjectCopy, SkipsChildrenThatCannotBeCloned)
{
    CBaseObject original("original");
    original.mFlags["Team"] = 2;
    original.LinkNewChildren(new CBaseObject("a"));
    // The child that refuses stands between two that can be copied, so the copy has to go on past
    // it and join a directly to b.
    original.LinkNewChildren(new CUncopyable("timer"));
    original.LinkNewChildren(new CBaseObject("b"));
    CBaseObject* copy = original.Clone();
    EXPECT_EQ(Names(copy->mChild), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(copy->mFlags["Team"], 2);
    // The copied children must point to the copy, not to the original.
    EXPECT_EQ(copy->mChild->mParent, copy);
    delete copy;
}

TEST(BaseObjectCommands, WordsRepliesAndResults)
{
    struct Case { const char* line; bool result; const char* reply; std::uint8_t state; };
    // The lines run in this order on one node, so each expected state builds on the ones before.
    // "pause" leaves just the visible bit, and "activate" brings back both bits that "deactivate"
    // cleared. "delete" stands last because it adds the dead bit.
    const Case cases[] = {
        {"pause", true, "Object paused.\n", OBJECT_STATE_VISIBLE},
        {"unpause", true, "Object unpaused.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"deactivate", true, "Object deactivated.\n", 0},
        {"activate", true, "Object activated.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"collapse", true, "Object collapsed.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE | OBJECT_STATE_COLLAPSED},
        {"expand", true, "Object expanded.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"invisible", true, "Object invisible.\n", OBJECT_STATE_ACTIVE},
        {"visible", true, "Object visible.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"unknown word", false, "", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"name \"only one", false, "No new name specified.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"flag Team 3", false, "No flag name specified.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"flag \"Team\"", false, "No flag value specified.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE},
        {"delete", true, "Object deleted.\n", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE | OBJECT_STATE_DEAD},
    };
    CBaseObject node("node");
    TakeDebugText();
    for (const Case& c : cases)
    {
        // Names have to stand in a pair of quotes: the bare Team in "flag Team 3" counts as no
        // name, and so does a name with a single quote mark. These lines return false and leave
        // the state as it was.
        EXPECT_EQ(node.Command(c.line), c.result) << c.line;
        EXPECT_EQ(TakeDebugText(), c.reply) << c.line;
        EXPECT_EQ(node.mState, c.state) << c.line;
    }
    // Asks with count because operator[] would create the flag it looks for.
    EXPECT_EQ(node.mFlags.count("Team"), 0u) << "a flag without a number changes nothing";

    CBaseObject other("other");
    EXPECT_TRUE(other.Command("name \"New Name\""));
    EXPECT_EQ(other.mName, "New Name");
    EXPECT_EQ(TakeDebugText(), "Object renamed to \"New Name\"\n");
    EXPECT_TRUE(other.Command("flag \"Team\" 2.5"));
    EXPECT_FLOAT_EQ(other.mFlags["Team"], 2.5f);
    TakeDebugText();

    // The command still returns true, since the word was understood; the refusal shows in the
    // reply and in the missing dead bit.
    other.SetDeletable(false);
    EXPECT_TRUE(other.Command("delete"));
    EXPECT_FALSE(other.IsDead());
    EXPECT_EQ(TakeDebugText(), "This object cannot be deleted.\n");
}

TEST(BaseObjectDebug, PrintsIndentedTreeAndStopsAtCollapsedNodes)
{
    CBaseObject root("root");
    CBaseObject* a = new CBaseObject("a");
    root.LinkNewChildren(a);
    a->LinkNewChildren(new CBaseObject("hidden"));
    CBaseObject* b = new CBaseObject("b");
    root.LinkNewChildren(b);
    // A collapsed node still prints its own line, marked [+], and its flags, but not its child.
    a->mState |= OBJECT_STATE_COLLAPSED;
    a->mFlags["Speed"] = 1.5f;
    (void)b->mFlags["Team"];  // reading a flag creates it
    // The assignment replaces the whole state, so the active bit is gone and the listing shows
    // (PAUSED).
    b->mState = OBJECT_STATE_VISIBLE;
    TakeDebugText();
    root.Command("debug");
    // Each level adds two spaces, and a flag stands one level deeper than its node: a is indented
    // by two, its flag by four.
    EXPECT_EQ(TakeDebugText(),
              "root\n"
              "  [+] a\n"
              "    Flag \"Speed\" = 1.5\n"
              "  b (PAUSED)\n"
              "    Flag \"Team\" = 0\n");
}

TEST(BaseObjectReadFile, ReadsNameLettersAndFlags)
{
    struct Case { const char* text; const char* name; std::uint8_t type; std::uint8_t state; float team; };
    // After the name come the type letters, then the state letters, where N sets nothing. The
    // state letter A turns on both active and visible, as the second row shows. The last row
    // begins at the name, so the opening bracket and tag may be absent.
    const Case cases[] = {
        {"[BAS \"Car One\" P V \"Team\" 2 ]", "Car One", OBJECT_TYPE_WORLD, OBJECT_STATE_VISIBLE, 2},
        {"[BAS \"x\" N A]", "x", 0, OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE, 0},
        // "A" (borrows) is the program's own: a file cannot set it.
        {"[BAS \"x\" CPA ACD ]", "x", OBJECT_TYPE_MANAGER | OBJECT_TYPE_WORLD, 15, 0},
        {"\"bare\" N N \"Team\" 1.5 ]", "bare", 0, 0, 1.5f},
    };
    for (const Case& c : cases)
    {
        std::istringstream in(c.text);
        CBaseObject obj(in);
        EXPECT_EQ(obj.mName, c.name) << c.text;
        EXPECT_EQ(obj.mType, c.type) << c.text;
        EXPECT_EQ(obj.mState, c.state) << c.text;
        // For rows without the flag, operator[] creates it as 0, which is the value they expect.
        EXPECT_FLOAT_EQ(obj.mFlags["Team"], c.team) << c.text;
    }
    // Truncated input stops at its end.
    for (const char* truncated : {"[BAS \"unterminated", "[BAS \"x\" P", "[BAS \"x\" P A \"flag", "[BAS \"x\" P A \"f\" "})
    {
        std::istringstream in(truncated);
        CBaseObject obj(in);
        // Getting here is the whole check: the constructor must return although the closing quote
        // or bracket is not there.
        SUCCEED() << truncated;
    }
}

TEST(BaseObjectFlags, AnIntFromAFlagIsCheckedAgainstTheReadersRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase
    {
        float value;
        int lo, hi, expected;
    };
    // The bounds are inclusive and are compared before the fraction is cut off. So 2.7 becomes 2
    // and -2.7 becomes -2, but -0.5 is refused for 0..8 although cutting would make it 0. INT_MIN
    // is a power of two and thus an exact float, so it is accepted.
    const SCase cases[] = {
        {2.7f, 0, 8, 2},          {8.0f, 0, 8, 8},
        {-0.5f, 0, 8, -1},        {8.5f, 0, 8, -1},
        {-2.7f, -5, 5, -2},       {1e30f, INT_MIN, INT_MAX, -1},
        {-1e30f, INT_MIN, INT_MAX, -1}, {inf, INT_MIN, INT_MAX, -1},
        {-inf, INT_MIN, INT_MAX, -1},   {std::numeric_limits<float>::quiet_NaN(), INT_MIN, INT_MAX, -1},
        // INT_MAX itself is no float: the nearest one lies just past it.
        {2147483648.0f, INT_MIN, INT_MAX, -1}, {-2147483648.0f, INT_MIN, INT_MAX, INT_MIN},
    };
    CBaseObject object("object");
    // This has to come before the loop, which creates the flag. The last argument is what the
    // caller gets back when there is no usable value.
    EXPECT_EQ(FlagAsInt(&object, "Team", 0, 8, -1), -1) << "a missing flag";
    EXPECT_EQ(FlagAsInt(nullptr, "Team", 0, 8, -1), -1);
    for (const SCase& c : cases)
    {
        object.mFlags["Team"] = c.value;
        EXPECT_EQ(FlagAsInt(&object, "Team", c.lo, c.hi, -1), c.expected) << c.value << " in " << c.lo << ".." << c.hi;
    }
}
