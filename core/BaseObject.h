#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>

// Kind bits of a node (the letters of the object-file format in brackets).
enum TObjectType : std::uint8_t
{
    OBJECT_TYPE_NONE = 0,
    OBJECT_TYPE_MANAGER = 1,   // "C": the root
    OBJECT_TYPE_WORLD = 2,     // "P": world object
    OBJECT_TYPE_BORROWS = 4,   // "A": does not own its children
};

// State bits of a node.
enum TObjectState : std::uint8_t
{
    OBJECT_STATE_ACTIVE = 1,
    OBJECT_STATE_VISIBLE = 2,
    OBJECT_STATE_COLLAPSED = 4,
    OBJECT_STATE_DEAD = 8,
};

// A node of the one object tree: name, kind, state, named float flags and
// first-child/next-sibling links, with the virtual protocol every class of
// the game follows.
//
// Ownership: a node owns its children and deletes them with itself, unless
// its kind has OBJECT_TYPE_BORROWS: such a node (only the program's own
// "Memory Managers" holder) lets its children go on destruction, because they
// are the pools that outlive the tree; object files cannot ask for it.
// Deleting a node unlinks it from its parent first. Dead nodes
// (OBJECT_STATE_DEAD) are deleted by Clean after the frame's update.
//
// Clone: a new, unlinked node of the same class with the same name, flags,
// kind and state and clones of its children (children whose class gives no
// clone are left out); the caller owns it. Null for classes that exist once
// (the manager, the engines).
class CBaseObject
{
public:
    CBaseObject(const std::string& name, std::uint8_t type = OBJECT_TYPE_NONE);
    CBaseObject(const CBaseObject& other);
    explicit CBaseObject(std::istream& in);
    CBaseObject& operator=(const CBaseObject&) = delete;

    virtual ~CBaseObject();
    virtual void Update();
    virtual void Draw();
    virtual CBaseObject* Clone();
    virtual bool Command(const std::string& line);
    virtual void PrintDebug(int indent);
    virtual void ReadFile(std::istream& in);

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Linking.
    void LinkAfter(CBaseObject* obj);
    void LinkBack(CBaseObject* obj);
    void LinkFront(CBaseObject* obj);
    bool LinkChildren(CBaseObject* chain);
    bool LinkNewChildren(CBaseObject* obj);
    void Unlink();
    CBaseObject* DetachChildren();

    // Lookup.
    CBaseObject* FindChild(const std::string& name) const;
    CBaseObject* FindObject(const std::string& name);
    CBaseObject* FindChildBySuffix(const std::string& suffix) const;
    // The last node of this node's sibling chain.
    CBaseObject* LastSibling();

    // Traversal.
    void Clean();
    void Debug(int indent);
    void DebugChildren(int indent);

    bool IsActive() const { return mState & OBJECT_STATE_ACTIVE; }
    bool IsVisible() const { return mState & OBJECT_STATE_VISIBLE; }
    bool IsCollapsed() const { return mState & OBJECT_STATE_COLLAPSED; }
    bool IsDead() const { return mState & OBJECT_STATE_DEAD; }

    // "delete" is refused on nodes the program still points at (engines,
    // timers, pools, a level's cached children).
    void SetDeletable(bool deletable) { mDeletable = deletable; }
    bool IsDeletable() const { return mDeletable; }

    std::map<std::string, float> mFlags;
    CBaseObject* mParent = nullptr;
    CBaseObject* mChild = nullptr;
    CBaseObject* mPrev = nullptr;
    CBaseObject* mNext = nullptr;
    std::string mName;
    std::uint8_t mType = OBJECT_TYPE_NONE;
    std::uint8_t mState = OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE;

    // The two sides of the debug text stream (one stream, shared state).
    static std::ostream& sDebugOut;
    static std::istream& sDebugIn;

protected:
    // Helpers for the readers of derived classes (object-file format).
    // Takes "[" and a three-letter tag when the next character is "[".
    static void ReadBlockOpening(std::istream& in);
    // Skips up to the next "[" and puts it back (the start of the base block).
    static void SkipToBaseBlock(std::istream& in);
    // Skips up to and including the block's closing "]".
    static void SkipToBlockEnd(std::istream& in);
    // Skips to a double quote and reads the text up to the next one.
    static bool ReadQuoted(std::istream& in, std::string& text);

private:
    void SetParentOfChain(CBaseObject* parent);
    bool mDeletable = true;
};

bool IsWorldObject(const CBaseObject* obj);

// The object's flag as an int for a reader that needs lo..hi (a team index,
// a lap, a clock field): the flag's value truncated toward zero when it is
// set, finite and within that range; `fallback` when the object is null, the
// flag is missing or its value is anything else (a console line or a file
// may set any float).
int FlagAsInt(const CBaseObject* object, const std::string& name, int lo, int hi, int fallback);

// The command word of a line (text before the first blank) and the rest
// (after that blank; empty when there is none).
std::string CommandWord(const std::string& line);
std::string CommandRest(const std::string& line);
// The text between the first two double quotes of a line.
bool QuotedArgument(const std::string& line, std::string& text, size_t* after = nullptr);
// Writes one reply line to the debug stream, flushed.
void DebugLine(const std::string& text);
// The blanks before a debug listing's line at that level: two per level,
// none below level 0.
std::string DebugIndent(int level);
// Object-file readers: skips every character up to the next `mark` and puts
// that one back; false when the stream ends first.
bool SkipToMark(std::istream& in, char mark);
// Skips past the next `open`, then reads the text up to `close` (consumed).
// False, with `text` untouched, when no `open` comes; false, with the text
// read so far, when the stream ends before `close`.
bool ReadDelimited(std::istream& in, char open, char close, std::string& text);
// The text up to the next double quote (which is consumed), or to the end.
std::string ReadToQuote(std::istream& in);
