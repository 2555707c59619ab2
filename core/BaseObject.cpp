/*
 * Builds and takes apart the tree of nodes through parent, first-child and sibling pointers, walks
 * it for the frame's update and drawing, and changes nodes from typed commands and object-file
 * text. Memory for nodes comes from one pool reached through the class's own new and delete. The
 * linking methods keep both directions of the sibling chain and the parent's first-child pointer
 * in step, and destruction relies on that. A "delete" command or a file's state letter just marks
 * a node dead; a later Clean pass frees it, so Clean has to run after the walks that may still
 * hold the node.
 */
#include "core/BaseObject.h"

#include "core/DebugStream.h"
#include "core/MemoryManager.h"
#include "core/math/Checked.h"

#include <sstream>

std::ostream& CBaseObject::sDebugOut = CORE::DebugStream();
std::istream& CBaseObject::sDebugIn = CORE::DebugStream();

namespace
{
// The pool is a local static, so it is built on first use, even if another file's static object
// allocates a node before this file's statics are initialised.
MEMORY::CMemoryManager<CBaseObject, 50>& Pool()
{
    static MEMORY::CMemoryManager<CBaseObject, 50> pool("CBaseObject Manager");
    return pool;
}

// Registers the pool among the first so the pools list in their usual order.
[[maybe_unused]] const bool sPoolMade = (Pool(), true);
}

void DebugLine(const std::string& text)
{
    CBaseObject::sDebugOut << text << std::endl;
}

int FlagAsInt(const CBaseObject* object, const std::string& name, int lo, int hi, int fallback)
{
    if (!object)
        return fallback;
    const auto it = object->mFlags.find(name);
    return it == object->mFlags.end() ? fallback : MATH::CheckedIntOr(it->second, lo, hi, fallback);
}

// The level is clamped before the multiplication because a negative int cast to size_t would ask
// for an enormous string.
std::string DebugIndent(int level)
{
    return std::string(static_cast<size_t>(level > 0 ? level : 0) * 2, ' ');
}

std::string CommandWord(const std::string& line)
{
    size_t blank = line.find(' ');
    return blank == std::string::npos ? line : line.substr(0, blank);
}

std::string CommandRest(const std::string& line)
{
    const size_t blank = line.find(' ');
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// On failure neither output is written. For the line flag "lap" 3 the quotes stand at 5 and 9, so
// text is the 3 characters from 6 and after becomes 10, where the rest " 3" begins.
bool QuotedArgument(const std::string& line, std::string& text, size_t* after)
{
    size_t open = line.find('"');
    if (open == std::string::npos)
        return false;
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    text = line.substr(open + 1, close - open - 1);
    if (after)
        *after = close + 1;
    return true;
}

bool IsWorldObject(const CBaseObject* obj)
{
    return obj && (obj->mType & OBJECT_TYPE_WORLD);
}

// Derived classes inherit this operator, so size may be larger than a CBaseObject and has to be
// handed on to the pool.
void* CBaseObject::operator new(std::size_t size)
{
    return Pool().AllocateSized(size);
}

// The virtual destructor makes size that of the most-derived object, matching what operator new
// was given.
void CBaseObject::operator delete(void* p, std::size_t size)
{
    Pool().ReleaseSized(p, size);
}

CBaseObject::CBaseObject(const std::string& name, std::uint8_t type) : mName(name), mType(type) {}

// The links and mDeletable are not copied: the copy starts unlinked, and deletable even when its
// source is not.
CBaseObject::CBaseObject(const CBaseObject& other)
    : mFlags(other.mFlags), mName(other.mName), mType(other.mType), mState(other.mState)
{
    // Children whose class cannot be copied (Clone gives null) are left out,
    // and the chain is built from the clones that exist.
    CBaseObject* first = nullptr;
    CBaseObject* last = nullptr;
    for (CBaseObject* c = other.mChild; c; c = c->mNext)
    {
        CBaseObject* copy = c->Clone();
        if (!copy)
            continue;
        if (!first)
            first = copy;
        else
            last->LinkAfter(copy);
        last = copy;
    }
    if (first)
        LinkNewChildren(first);
}

// Inside a constructor the virtual call resolves to CBaseObject::ReadFile, so a derived class must
// read its own data itself.
CBaseObject::CBaseObject(std::istream& in) : mType(OBJECT_TYPE_NONE)
{
    ReadFile(in);
}

CBaseObject::~CBaseObject()
{
    if (mType & OBJECT_TYPE_BORROWS)
    {
        for (CBaseObject* c = mChild; c; c = c->mNext)
            c->mParent = nullptr;
        mChild = nullptr;
    }
    else
    {
        // Each child's destructor calls Unlink, which moves mChild on to the next sibling; without
        // that step the loop would delete the same node again.
        while (mChild)
            delete mChild;
    }
    Unlink();
}

void CBaseObject::Update()
{
    for (CBaseObject* c = mChild; c;)
    {
        // Taken before the call, so a child may unlink or delete itself in its Update. It must not
        // remove its next sibling there, because that pointer is already held.
        CBaseObject* next = c->mNext;
        if ((c->mState & OBJECT_STATE_ACTIVE) && !(c->mState & OBJECT_STATE_DEAD))
            c->Update();
        c = next;
    }
}

// A paused child is still drawn, since only visibility and death are tested. The next link is read
// after the child's Draw, so drawing must leave the chain alone.
void CBaseObject::Draw()
{
    for (CBaseObject* c = mChild; c; c = c->mNext)
        if ((c->mState & OBJECT_STATE_VISIBLE) && !(c->mState & OBJECT_STATE_DEAD))
            c->Draw();
}

// A derived class that doesn't override this is cloned as a plain CBaseObject and loses its own
// part.
CBaseObject* CBaseObject::Clone()
{
    return new CBaseObject(*this);
}

void CBaseObject::SetParentOfChain(CBaseObject* parent)
{
    for (CBaseObject* n = this; n; n = n->mNext)
        n->mParent = parent;
}

// With chains A-B and W-X-Y, A.LinkAfter(X) gives A-X-Y-B and leaves W on its own.
void CBaseObject::LinkAfter(CBaseObject* obj)
{
    if (!obj || obj == this)
        return;
    // obj and every node after it go in as one piece; when this node had a
    // next sibling, the piece is spliced in before it, so nothing that
    // followed obj is lost. A piece that holds this node cannot follow it:
    // the chain would close into a loop or lose its first child.
    for (CBaseObject* n = obj->mNext; n; n = n->mNext)
        if (n == this)
        {
            DebugLine("\"" + mName + "\" cannot be linked after \"" + obj->mName + "\": it lies in the chain it would move.");
            return;
        }
    if (obj->mPrev)
        obj->mPrev->mNext = nullptr;
    // When obj is a first child its whole chain moves, so the old parent is left with no children.
    if (obj->mParent && obj->mParent->mChild == obj)
        obj->mParent->mChild = nullptr;
    // Must be read after the cut above. If obj already follows this node, the cut has set mNext to
    // null; the earlier value would be obj itself and would close the chain into a loop.
    CBaseObject* oldNext = mNext;
    CBaseObject* last = obj->LastSibling();
    mNext = obj;
    obj->mPrev = this;
    last->mNext = oldNext;
    if (oldNext)
        oldNext->mPrev = last;
    // Stops at oldNext, because the nodes from there on already have this parent.
    for (CBaseObject* n = obj; n != oldNext; n = n->mNext)
        n->mParent = mParent;
}

CBaseObject* CBaseObject::LastSibling()
{
    CBaseObject* n = this;
    while (n->mNext)
        n = n->mNext;
    return n;
}

// May be called on any node of the chain. If obj is an earlier part of the same chain, LinkAfter
// refuses it and nothing changes.
void CBaseObject::LinkBack(CBaseObject* obj)
{
    LastSibling()->LinkAfter(obj);
}

// Unlike LinkAfter this moves obj alone; Unlink joins the siblings it leaves behind.
void CBaseObject::LinkFront(CBaseObject* obj)
{
    if (!obj || obj == this)
        return;
    CBaseObject* first = this;
    while (first->mPrev)
        first = first->mPrev;
    obj->Unlink();
    obj->mNext = first;
    first->mPrev = obj;
    obj->mParent = first->mParent;
    if (first->mParent)
        first->mParent->mChild = obj;
}

// Refuses, changing nothing, when the chain already has a parent or this node already has
// children. Any node of the chain may be passed, since it is rewound to the first.
bool CBaseObject::LinkChildren(CBaseObject* chain)
{
    if (!chain || chain->mParent || mChild)
        return false;
    while (chain->mPrev)
        chain = chain->mPrev;
    mChild = chain;
    chain->SetParentOfChain(this);
    return true;
}

// Appends the whole chain behind existing children, or hands it to LinkChildren when there are
// none. A chain that still has a parent must be detached first.
bool CBaseObject::LinkNewChildren(CBaseObject* obj)
{
    if (!obj || obj->mParent)
        return false;
    while (obj->mPrev)
        obj = obj->mPrev;
    if (!mChild)
        return LinkChildren(obj);
    mChild->LinkBack(obj);
    obj->SetParentOfChain(this);
    return true;
}

// The node keeps its children. Clearing the three links makes a second call do nothing, which
// matters because the destructor calls this even for nodes already unlinked.
void CBaseObject::Unlink()
{
    if (mParent && mParent->mChild == this)
        mParent->mChild = mNext;
    if (mPrev)
        mPrev->mNext = mNext;
    if (mNext)
        mNext->mPrev = mPrev;
    mParent = mPrev = mNext = nullptr;
}

// The siblings stay linked to each other, so the returned first node leads the whole chain and can
// go straight to LinkChildren. This node no longer refers to them, so the caller must keep the
// pointer; it is null when there were no children.
CBaseObject* CBaseObject::DetachChildren()
{
    CBaseObject* first = mChild;
    for (CBaseObject* c = mChild; c; c = c->mNext)
        c->mParent = nullptr;
    mChild = nullptr;
    return first;
}

CBaseObject* CBaseObject::FindChild(const std::string& name) const
{
    for (CBaseObject* c = mChild; c; c = c->mNext)
        if (c->mName == name)
            return c;
    return nullptr;
}

// Searches depth first through this node, its later siblings and their descendants; earlier
// siblings are not visited. Recursion goes one call deeper per tree level.
CBaseObject* CBaseObject::FindObject(const std::string& name)
{
    // Iterative over the sibling chain so long chains cannot overflow the stack.
    for (CBaseObject* n = this; n; n = n->mNext)
    {
        if (n->mName == name)
            return n;
        if (n->mChild)
            if (CBaseObject* found = n->mChild->FindObject(name))
                return found;
    }
    return nullptr;
}

// The size test keeps the subtraction from wrapping below zero. For "car_body" and "body" the
// comparison starts at 8 - 4 = 4; an empty suffix matches the first child.
CBaseObject* CBaseObject::FindChildBySuffix(const std::string& suffix) const
{
    for (CBaseObject* c = mChild; c; c = c->mNext)
        if (c->mName.size() >= suffix.size() &&
            c->mName.compare(c->mName.size() - suffix.size(), suffix.size(), suffix) == 0)
            return c;
    return nullptr;
}

void CBaseObject::Clean()
{
    if (mState & OBJECT_STATE_DEAD)
    {
        // The node is gone after this line, so callers must not use their pointer to a dead node
        // again. The loop below reads the next link before the call for the same reason.
        delete this;
        return;
    }
    for (CBaseObject* c = mChild; c;)
    {
        CBaseObject* next = c->mNext;
        c->Clean();
        c = next;
    }
}

void CBaseObject::Debug(int indent)
{
    PrintDebug(indent);
    if (mState & OBJECT_STATE_COLLAPSED)
        return;
    DebugChildren(indent + 1);
}

void CBaseObject::DebugChildren(int indent)
{
    // A stream that takes no more text (it is full) ends the listing.
    for (CBaseObject* c = mChild; c && sDebugOut; c = c->mNext)
        c->Debug(indent);
}

// A node that is both paused and invisible is marked only as paused.
void CBaseObject::PrintDebug(int indent)
{
    const std::string pad = DebugIndent(indent);
    sDebugOut << pad;
    if (mState & OBJECT_STATE_COLLAPSED)
        sDebugOut << "[+] ";
    sDebugOut << mName;
    if (!(mState & OBJECT_STATE_ACTIVE))
        sDebugOut << " (PAUSED)";
    else if (!(mState & OBJECT_STATE_VISIBLE))
        sDebugOut << " (INVISIBLE)";
    sDebugOut << std::endl;
    for (const auto& [name, value] : mFlags)
        sDebugOut << pad << "  Flag \"" << name << "\" = " << value << std::endl;
}

// True means the word was recognised and dealt with, even if "delete" was refused; false means an
// unknown word or a missing argument.
bool CBaseObject::Command(const std::string& line)
{
    const std::string word = CommandWord(line);
    struct SStateWord { const char* word; std::uint8_t set; std::uint8_t clear; const char* reply; };
    static const SStateWord stateWords[] = {
        {"pause", 0, OBJECT_STATE_ACTIVE, "Object paused."},
        {"unpause", OBJECT_STATE_ACTIVE, 0, "Object unpaused."},
        {"activate", OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE, 0, "Object activated."},
        {"deactivate", 0, OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE, "Object deactivated."},
        {"collapse", OBJECT_STATE_COLLAPSED, 0, "Object collapsed."},
        {"expand", 0, OBJECT_STATE_COLLAPSED, "Object expanded."},
        {"visible", OBJECT_STATE_VISIBLE, 0, "Object visible."},
        {"invisible", 0, OBJECT_STATE_VISIBLE, "Object invisible."},
    };
    for (const SStateWord& s : stateWords)
    {
        if (word == s.word)
        {
            // Sets first, then clears. An active, visible node has state 3, so "pause" gives (3 |
            // 0) & ~1 = 2: still visible, no longer updated by its parent.
            mState = static_cast<std::uint8_t>((mState | s.set) & ~s.clear);
            DebugLine(s.reply);
            return true;
        }
    }
    if (word == "delete")
    {
        if (!mDeletable)
        {
            DebugLine("This object cannot be deleted.");
            return true;
        }
        // The node stays allocated while its own command runs; Update and Draw of its parent skip
        // it until Clean frees it.
        mState |= OBJECT_STATE_DEAD;
        DebugLine("Object deleted.");
        return true;
    }
    if (word == "debug")
    {
        Debug(0);
        return true;
    }
    if (word == "name")
    {
        std::string name;
        if (!QuotedArgument(line, name))
        {
            DebugLine("No new name specified.");
            return false;
        }
        mName = name;
        DebugLine("Object renamed to \"" + name + "\"");
        return true;
    }
    if (word == "flag")
    {
        std::string flag;
        size_t after = 0;
        if (!QuotedArgument(line, flag, &after))
        {
            DebugLine("No flag name specified.");
            return false;
        }
        // Parsing starts behind the closing quote, so digits inside the flag's name are not taken
        // for its value.
        std::istringstream number(line.substr(after));
        float value;
        if (!(number >> value))
        {
            DebugLine("No flag value specified.");
            return false;
        }
        mFlags[flag] = value;
        DebugLine("Flag value set.");
        return true;
    }
    return false;
}

void CBaseObject::ReadBlockOpening(std::istream& in)
{
    if (in.peek() == '[')
    {
        char tag[4];
        in.read(tag, 4);
    }
}

bool SkipToMark(std::istream& in, char mark)
{
    int c;
    while ((c = in.get()) != EOF)
    {
        if (c == mark)
        {
            in.unget();
            return true;
        }
    }
    return false;
}

void CBaseObject::SkipToBaseBlock(std::istream& in)
{
    SkipToMark(in, '[');
}

void CBaseObject::SkipToBlockEnd(std::istream& in)
{
    int c;
    while ((c = in.get()) != EOF)
        if (c == ']')
            return;
}

// get() returns bytes as 0 to 255 while a plain char may be negative, so without the casts a
// delimiter above 127 might never match.
bool ReadDelimited(std::istream& in, char open, char close, std::string& text)
{
    int c;
    while ((c = in.get()) != EOF && c != static_cast<unsigned char>(open))
    {
    }
    if (c == EOF)
        return false;
    text.clear();
    while ((c = in.get()) != EOF && c != static_cast<unsigned char>(close))
        text += static_cast<char>(c);
    return c == static_cast<unsigned char>(close);
}

// The opening quote must already have been consumed. If no closing quote comes, the stream's eof
// state tells the caller.
std::string ReadToQuote(std::istream& in)
{
    std::string text;
    int c;
    while ((c = in.get()) != EOF && c != '"')
        text += static_cast<char>(c);
    return text;
}

bool CBaseObject::ReadQuoted(std::istream& in, std::string& text)
{
    return ReadDelimited(in, '"', '"', text);
}

namespace
{
// Reads the run of upper-case letters that starts at the next one; the
// character that ends it is put back.
std::string ReadLetterRun(std::istream& in)
{
    int c;
    while ((c = in.get()) != EOF && !(c >= 'A' && c <= 'Z'))
    {
    }
    std::string run;
    while (c != EOF && c >= 'A' && c <= 'Z')
    {
        run += static_cast<char>(c);
        c = in.get();
    }
    if (c != EOF)
        in.unget();
    else
        in.clear(in.rdstate() & ~std::ios::failbit);
    return run;
}
}

// After any opening tag, the text "Car" P VC "lap" 3] gives the name Car, type 2, state 2 | 4 = 6
// and the flag lap = 3. Flags already in the map stay unless the block names them again.
void CBaseObject::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    ReadQuoted(in, mName);

    mType = 0;
    for (char letter : ReadLetterRun(in))
    {
        if (letter == 'C') mType |= OBJECT_TYPE_MANAGER;
        if (letter == 'P') mType |= OBJECT_TYPE_WORLD;
        // Only the program's own "Memory Managers" node borrows its
        // children; a file that asked for it would have every child the
        // loader attaches (and every clone's copies) never freed.
        if (letter == 'A')
            DebugLine("Object \"" + mName + "\": the type letter A cannot be set from a file; it is ignored.");
    }
    // Drops the active and visible defaults, so a block whose state letters lack A yields a paused
    // node.
    mState = 0;
    for (char letter : ReadLetterRun(in))
    {
        if (letter == 'A') mState |= OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE;
        if (letter == 'V') mState |= OBJECT_STATE_VISIBLE;
        if (letter == 'C') mState |= OBJECT_STATE_COLLAPSED;
        if (letter == 'D') mState |= OBJECT_STATE_DEAD;
    }

    for (;;)
    {
        in >> std::ws;
        int c = in.get();
        if (c == EOF || c == ']')
            return;
        if (c != '"')
            continue;
        const std::string flag = ReadToQuote(in);
        // End of stream here means the closing quote never came, so the cut-off name is not stored
        // as a flag.
        if (in.eof())
            return;
        float value;
        if (in >> value)
            mFlags[flag] = value;
        else
        {
            // A flag without a number: keep reading the block after it.
            in.clear(in.rdstate() & ~std::ios::failbit);
            if (in.eof())
                return;
        }
    }
}
