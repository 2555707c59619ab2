/*
 * Reads a skin description into textured pieces, places them around the console's text rectangle
 * and tells which piece the pointer is over. Load walks the file through mParser and cuts images
 * out of mMap as it goes, so the map entry has to come before the blocks that use it. Layout turns
 * corners and offsets into positions, SetScrollBar then puts the scroller on the track Layout
 * worked out, and SetPointer picks looks from those positions. Placed rectangles keep their top
 * edge in y and reach down to y - h, because y counts upward.
 */
#include "console/ConsoleSkin.h"

#include "console/ConsoleLibrary.h"
#include "console/ConsoleParser.h"
#include "platform/base/DataPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace CONSOLE
{
namespace
{
// Placed positions and sizes stay within this many pixels of the origin:
// far beyond any window, and small enough that the sums of the layout and
// the hit tests stay in the int range. Offsets come from the skin file and
// may be anything an int holds, so they are worked out in 64 bits.
constexpr std::int64_t PlacementLimit = std::int64_t(1) << 24;

int Placed(std::int64_t v)
{
    // Clamping happens before the narrowing, so 3000000000 becomes 16777216 where a bare cast to
    // int could not hold the value.
    return static_cast<int>(std::clamp(v, -PlacementLimit, PlacementLimit));
}

// The file counts POSITION's y downward, the layout upward.
void ReadOffsets(const int v[2], int& offsetX, int& offsetY)
{
    offsetX = Placed(v[0]);
    // Widened before the sign change because the lowest int has no positive counterpart. POSITION
    // { 10 5 } gives offsetX 10 and offsetY -5, five pixels below the corner.
    offsetY = Placed(-static_cast<std::int64_t>(v[1]));
}
}

CConsoleSkin::CConsoleSkin() : mGridMode("skin_gridmode", 0, 0)
{
    if (gConsoleVariables)
        gConsoleVariables->AddVariable(&mGridMode);
}

CConsoleSkin::~CConsoleSkin()
{
    // The manager was given the address of a member, so the entry must go before this object does.
    // LibShutdown deletes the console view ahead of the variables, which keeps the manager
    // available for this call.
    if (gConsoleVariables)
        gConsoleVariables->Remove(&mGridMode);
    Unload();
}

void CConsoleSkin::Unload()
{
    // Pointers handed out by Button end here. The pointer position and the last layout rectangle
    // are kept, but the pieces of a new skin have no place in the window until Layout runs again.
    mMap = SConsoleImage();
    mBackground.reset();
    for (auto& b : mButtons)
        b.reset();
    mTitleBar.reset();
    mScrollBar.reset();
    mBorder.reset();
    mBackgroundMode = 0;
    mStatus = SkinNotLoaded;
}

const SSkinButton* CConsoleSkin::Button(int which) const
{
    // Null stands both for an index out of range and for a button the skin does not define, so
    // callers have to test the result.
    return which >= 0 && which < ButtonCount ? mButtons[which].get() : nullptr;
}

void CConsoleSkin::Cut(SSkinRect& rect)
{
    // Outside the map (or without one) a piece is transparent.
    rect.texture = std::make_unique<CConsoleTexture>();
    rect.texture->SetImage(mMap.Cut(rect.x, rect.y, rect.w, rect.h));
}

bool CConsoleSkin::ReadInts(int* out, int count)
{
    CConsoleParser& p = *mParser;
    // Reads a braced list of exactly count numbers, which may spread over several lines. On
    // failure the values read so far are already in out: "{ 3 }" with a count of 2 stores 3 and
    // then fails at the closing brace.
    if (!p.NextToken(true) || !p.Expect("{"))
        return false;
    for (int i = 0; i < count; ++i)
    {
        if (!p.NextToken(true) || p.Token() == "}" || p.Token() == "{")
        {
            // Called for the message with the file position; the result does not matter, as the
            // read has failed already.
            p.Expect("<number>");
            return false;
        }
        out[i] = ClampedInt(p.Token().c_str());
    }
    return p.NextToken(true) && p.Expect("}");
}

bool CConsoleSkin::FitsMap(int w, int h) const
{
    // Without a map every piece is transparent; it may still not ask for
    // more than any map could hold.
    constexpr int UnmappedSide = 4096;
    // The check covers the size alone, since a position off the map is allowed and gives
    // transparent pixels. A block placed before the map entry is measured against the 4096 limit.
    const int mapW = mMap.width > 0 ? mMap.width : UnmappedSide;
    const int mapH = mMap.height > 0 ? mMap.height : UnmappedSide;
    if (w <= mapW && h <= mapH)
        return true;
    LibPrint(gConsole, "%s (line %d) : the piece is larger than the skin map (%d x %d).",
             mParser->FileName().c_str(), mParser->LineNumber(), mapW, mapH);
    return false;
}

bool CConsoleSkin::ReadCorner(int& corner)
{
    CConsoleParser& p = *mParser;
    if (!p.NextToken(true))
        return false;
    // The index found becomes the corner value that Place compares with CornerTR, CornerBL and
    // CornerBR, so this order and those constants must change together.
    static const char* const names[4] = {"TL", "TR", "BL", "BR"};
    for (int i = 0; i < 4; ++i)
        if (p.Token() == names[i])
        {
            corner = i;
            return true;
        }
    return false;
}

// The entries buttons and border pieces share: where each look sits on the
// map, the size of all looks, and the offset from the corner the item hangs
// on. A look name the item has no look for is not an entry of it.
template <class TItem>
CConsoleSkin::TEntry CConsoleSkin::ReadLookEntry(TItem& item, const std::string& word)
{
    static const char* const lookNames[LookCount] = {"INACTIVE", "ACTIVE", "PRESSED"};
    int v[2] = {0, 0};
    // Bounded by the item's own array, so an item type with fewer looks than there are names is
    // never indexed past its end.
    for (std::size_t i = 0; i < std::size(item.looks); ++i)
        if (word == lookNames[i])
        {
            if (!ReadInts(v, 2))
                return TEntry::Failed;
            item.looks[i].x = v[0];
            item.looks[i].y = v[1];
            return TEntry::Read;
        }
    if (word == "DIMS")
    {
        if (!ReadInts(v, 2))
            return TEntry::Failed;
        if (v[0] <= 0 || v[1] <= 0)
        {
            LibPrint(gConsole, "%s (line %d) : DIMS must be above 0.", mParser->FileName().c_str(),
                     mParser->LineNumber());
            return TEntry::Failed;
        }
        if (!FitsMap(v[0], v[1]))
            return TEntry::Failed;
        // One DIMS entry sizes all looks, so switching from one look to another never changes the
        // area the item covers.
        for (SSkinRect& look : item.looks)
        {
            look.w = v[0];
            look.h = v[1];
        }
        item.w = v[0];
        item.h = v[1];
        return TEntry::Read;
    }
    if (word == "POSITION")
    {
        if (!ReadInts(v, 2))
            return TEntry::Failed;
        ReadOffsets(v, item.offsetX, item.offsetY);
        return TEntry::Read;
    }
    // Nothing has been consumed after the word, so the caller can still read it as an entry of its
    // own.
    return TEntry::Other;
}

bool CConsoleSkin::ReadFillMode(int& fillMode)
{
    CConsoleParser& p = *mParser;
    if (!p.NextToken(true))
        return false;
    // An unknown value fails the whole block, unlike an unknown entry name, which is passed over.
    if (p.Token() == "TILED")
        fillMode = 1;
    else if (p.Token() == "STRETCHED")
        fillMode = 0;
    else
        return false;
    return true;
}

// A "{ ... }" block: each word up to the closing brace goes to `readEntry`,
// which reads that entry's values (a word it does not know it passes over).
// False when the block is not opened or closed, or an entry fails.
template <class TReadEntry>
bool CConsoleSkin::ReadBlock(TReadEntry readEntry)
{
    CConsoleParser& p = *mParser;
    if (!p.NextToken(true) || !p.Expect("{"))
        return false;
    for (;;)
    {
        if (!p.NextToken(true))
            return false;
        // Copied, because reading the entry's values moves the parser on and replaces the token
        // that Token() refers to.
        const std::string word = p.Token();
        if (word == "}")
            return true;
        if (!readEntry(word))
            return false;
    }
}

// A button's or a border piece's block: the shared look entries and the one
// entry of the item's own (`ownWord`, read by `readOwn`).
template <class TItem, class TReadOwn>
bool CConsoleSkin::ReadLookBlock(TItem& item, const char* ownWord, TReadOwn readOwn)
{
    // Starting from a fresh item keeps values of an earlier block of the same name from showing
    // through when the file repeats it.
    item = TItem();
    const bool read = ReadBlock([&](const std::string& word) {
        const TEntry entry = ReadLookEntry(item, word);
        if (entry == TEntry::Failed)
            return false;
        // An entry already read goes on to the next word, a word that is neither shared nor the
        // item's own is passed over, and for the own word readOwn decides whether the block fails.
        return entry != TEntry::Other || word != ownWord || readOwn(item);
    });
    if (!read)
        return false;
    // Cutting waits for the end of the block because a look's position and DIMS may come in either
    // order, and both are needed for the image.
    for (SSkinRect& look : item.looks)
        Cut(look);
    return true;
}

bool CConsoleSkin::ReadButton(SSkinButton& b)
{
    return ReadLookBlock(b, "RELATIVE", [this](SSkinButton& button) { return ReadCorner(button.corner); });
}

bool CConsoleSkin::ReadPiece(SSkinPiece& piece)
{
    return ReadLookBlock(piece, "FILLMODE", [this](SSkinPiece& item) { return ReadFillMode(item.fillMode); });
}

bool CConsoleSkin::ReadBorder(SSkinBorder& border)
{
    // The position in this list is the index into border.pieces, which the rest of the code reads
    // through SSkinBorder's names such as TopLeft and Left. Reordering one without the other would
    // put images on the wrong edges.
    static const char* const names[SSkinBorder::Count] = {"TOP_LEFT_CORNER", "TOP_RIGHT_CORNER", "BOTTOM_LEFT_CORNER",
                                                          "BOTTOM_RIGHT_CORNER", "TOP_BORDER", "LEFT_BORDER",
                                                          "BOTTOM_BORDER", "RIGHT_BORDER"};
    return ReadBlock([&](const std::string& word) {
        for (int i = 0; i < SSkinBorder::Count; ++i)
            if (word == names[i])
                return ReadPiece(border.pieces[i]);
        return true;
    });
}

bool CConsoleSkin::ReadTitle(SSkinTitleBar& title)
{
    CConsoleParser& p = *mParser;
    return ReadBlock([&](const std::string& word) {
        int v[4] = {0, 0, 0, 0};
        if (word == "TITLE_BORDER")
        {
            if (!p.NextToken(true))
                return false;
            // The index is stored as the title side and later compared with SideTop, SideLeft,
            // SideRight and SideBottom, so the order has to agree with those constants.
            static const char* const sides[5] = {"NONE", "TOP", "LEFT", "RIGHT", "BOTTOM"};
            int side = -1;
            for (int i = 0; i < 5; ++i)
                if (p.Token() == sides[i])
                    side = i;
            if (side < 0)
                return false;
            title.side = side;
        }
        else if (word == "TITLE_STRING")
        {
            if (!p.NextToken(true))
                return false;
            title.title = p.Token();
        }
        else if (word == "TITLE_MAP")
        {
            if (!ReadInts(v, 4))
                return false;
            if (v[2] <= 0 || v[3] <= 0 || !FitsMap(v[2], v[3]))
                return false;
            title.map = std::make_unique<SSkinRect>();
            title.map->x = v[0];
            title.map->y = v[1];
            title.map->w = v[2];
            title.map->h = v[3];
            // The image is cut at once, while x and y still mean a place on the map; Layout later
            // overwrites them with the picture's place in the window.
            Cut(*title.map);
        }
        else if (word == "TITLE_FONTSIZE")
        {
            if (!ReadInts(v, 2))
                return false;
            // A value of 0 or less leaves that dimension as it was: { 0 12 } changes the height
            // alone.
            if (v[0] > 0)
                title.fontWidth = v[0];
            if (v[1] > 0)
                title.fontHeight = v[1];
        }
        else if (word == "TITLE_MODE")
        {
            if (!p.NextToken(true))
                return false;
            if (p.Token() == "CENTERED")
                title.centred = true;
            else if (p.Token() == "LEFT")
                title.centred = false;
            else
                return false;
        }
        else if (word == "POSITION")
        {
            if (!ReadInts(v, 2))
                return false;
            ReadOffsets(v, title.offsetX, title.offsetY);
        }
        else if (word == "RELATIVE")
        {
            if (!ReadCorner(title.corner))
                return false;
        }
        return true;
    });
}

bool CConsoleSkin::ReadScrollBar(SSkinScrollBar& bar)
{
    CConsoleParser& p = *mParser;
    const bool read = ReadBlock([&](const std::string& word) {
        if (word == "UP_BUTTON")
            return ReadButton(bar.up);
        if (word == "DOWN_BUTTON")
            return ReadButton(bar.down);
        if (word == "SCROLLER")
            return ReadBlock([&](const std::string& part) {
                SSkinButton* target = part == "TOP" ? &bar.top
                                      : part == "MIDDLE" ? &bar.middle
                                      : part == "BOTTOM" ? &bar.bottom
                                      : part == "EXTENDABLE" ? &bar.extendable
                                                             : nullptr;
                // Parts of the scroller with other names are passed over like unknown entries
                // elsewhere.
                if (!target)
                    return true;
                if (!ReadButton(*target))
                    return false;
                // The extendable part adds no height here, as SetScrollBar works its height out
                // from the track. Top, middle and bottom parts of 4, 10 and 4 pixels add up to a
                // scroller of 18.
                if (target == &bar.extendable)
                    bar.hasExtendable = true;
                else
                    bar.scrollerHeight += target->h;
                return true;
            });
        if (word == "BACKGROUND")
        {
            int v[4] = {0, 0, 0, 0};
            if (!ReadInts(v, 4) || !FitsMap(v[2], v[3]))
                return false;
            bar.background.x = v[0];
            bar.background.y = v[1];
            bar.background.w = v[2];
            bar.background.h = v[3];
            Cut(bar.background);
            return true;
        }
        if (word == "FILLMODE")
            return ReadFillMode(bar.fillMode);
        if (word == "POSITION")
        {
            if (!p.NextToken(true))
                return false;
            if (p.Token() == "LEFT")
                bar.onLeft = 1;
            else if (p.Token() == "RIGHT")
                bar.onLeft = 0;
            else
                return false;
        }
        return true;
    });
    if (!read)
        return false;
    // Starting values until Layout sets both from the window. With the track as long as the
    // scroller, SetScrollBar finds no room to travel, so the position has no effect yet.
    bar.trackW = bar.middle.w;
    bar.trackH = bar.scrollerHeight;
    return true;
}

bool CConsoleSkin::Load(const char* file, int width, int height, CConsoleFont* font)
{
    // The old skin is dropped before the new file is even opened, so a load that fails does not
    // bring it back.
    Unload();
    mStatus = SkinLoading;
    CConsoleParser parser;
    if (!file || !parser.Open(file))
    {
        mStatus = SkinNotLoaded;
        return false;
    }
    // The Read methods and FitsMap reach the parser through this member. It points at a local, so
    // the guard below clears it on every later return, including the early ones for a failed
    // block.
    mParser = &parser;
    struct SClear
    {
        CConsoleParser*& p;
        ~SClear() { p = nullptr; }
    } clear{mParser};
    const std::string folder = PLATFORM::FolderOf(file);
    bool haveMap = false;
    static const char* const buttons[ButtonCount] = {"CLOSE_BUTTON", "MAXIMISE_BUTTON", "REDUCE_BUTTON", "ROLLUP_BUTTON",
                                           "UNROLL_BUTTON"};
    while (parser.NextToken(true))
    {
        const std::string word = parser.Token();
        if (word == "SKIN_MAP")
        {
            if (!parser.NextToken(true))
                break;
            mMap.Load(folder + parser.Token());
            // Records that the entry was present, whatever mMap.Load made of the image file. Image
            // names are taken relative to the folder of the skin file.
            haveMap = true;
            continue;
        }
        if (word == "SKIN_BACKGROUND")
        {
            if (!parser.NextToken(true))
                break;
            mBackground = std::make_unique<CConsoleTexture>();
            mBackgroundMode = 2;
            mBackground->SetDrawSize(width, height);
            mBackground->Load((folder + parser.Token()).c_str());
            continue;
        }
        if (word == "SKIN_BACKCOLOR")
        {
            // The braces are checked, but a mismatch does not stop the reading.
            if (parser.NextToken(true))
                parser.Expect("{");
            for (float& c : mBackColour)
                if (parser.NextToken(true))
                    c = ClampedFloat(parser.Token().c_str());
            if (parser.NextToken(true))
                parser.Expect("}");
            continue;
        }
        bool handled = false;
        for (int i = 0; i < ButtonCount && !handled; ++i)
            if (word == buttons[i])
            {
                handled = true;
                // A repeated block replaces the first one.
                mButtons[i] = std::make_unique<SSkinButton>();
                // A failed block gives up the rest of the file. The status then stays at
                // SkinLoading, and Layout and SetScrollBar return at once for anything but
                // SkinLoaded.
                if (!ReadButton(*mButtons[i]))
                    return false;
            }
        if (handled)
            continue;
        if (word == "TITLE_BAR")
        {
            mTitleBar = std::make_unique<SSkinTitleBar>();
            if (!ReadTitle(*mTitleBar))
                return false;
        }
        else if (word == "VSCROLL_BAR")
        {
            mScrollBar = std::make_unique<SSkinScrollBar>();
            if (!ReadScrollBar(*mScrollBar))
                return false;
        }
        else if (word == "BORDER")
        {
            mBorder = std::make_unique<SSkinBorder>();
            if (!ReadBorder(*mBorder))
                return false;
        }
    }
    // Map, title bar and border are required; buttons, background and scroll bar are optional,
    // which is why mScrollBar is tested for null even in a loaded skin.
    if (haveMap && mTitleBar && mBorder)
    {
        mTitleBar->font = font;
        mStatus = SkinLoaded;
        return true;
    }
    mStatus = SkinNotLoaded;
    return false;
}

void CConsoleSkin::Place(int corner, int ox, int oy, int& outX, int& outY) const
{
    // The scroll bar lies outside the text rectangle, so the two corners on its side move out by
    // its width. With x 100, top 500, w 400 and a bar of 16 on the right, CornerTR with offsets
    // -20 and 18 lands at 100 + 400 - 20 + 16 = 496 and 518. The sums are 64-bit and are clamped
    // by Placed at the end.
    const std::int64_t b = ScrollBarWidth();
    const bool left = ScrollBarOnLeft();
    const std::int64_t leftShift = left ? -b : 0;
    const std::int64_t rightShift = left ? 0 : b;
    const std::int64_t x = mLayoutX, top = mLayoutTop, w = mLayoutW, h = mLayoutH;
    const bool rightSide = corner == CornerTR || corner == CornerBR;
    const bool bottomSide = corner == CornerBL || corner == CornerBR;
    outX = Placed(rightSide ? x + w + ox + rightShift : x + ox + leftShift);
    outY = Placed(bottomSide ? top - h + oy : top + oy);
}

void CConsoleSkin::Layout(int x, int top, int w, int h)
{
    if (mStatus != SkinLoaded)
        return;
    // Place reads these four members, so they must be stored before the first call to it below.
    mLayoutX = x;
    mLayoutTop = top;
    mLayoutW = w;
    mLayoutH = h;
    for (auto& b : mButtons)
        if (b)
            Place(b->corner, b->offsetX, b->offsetY, b->x, b->y);
    if (mTitleBar && mTitleBar->map)
    {
        SSkinRect& pic = *mTitleBar->map;
        Place(mTitleBar->corner, mTitleBar->offsetX, mTitleBar->offsetY, pic.x, pic.y);
        // Centring replaces just the coordinate that runs along the title's side; the other one
        // keeps what Place gave. A picture 120 wide over a rectangle at x 100 with w 400 starts at
        // 100 + 140 = 240.
        if (mTitleBar->centred)
        {
            if (mTitleBar->side == SideTop || mTitleBar->side == SideBottom)
                pic.x = x + (w - pic.w) / 2;
            else if (mTitleBar->side == SideLeft || mTitleBar->side == SideRight)
                pic.y = top - (h - pic.h) / 2;
        }
    }
    const int b = ScrollBarWidth();
    if (mScrollBar)
    {
        SSkinScrollBar& s = *mScrollBar;
        // The track is what the two arrow buttons leave free. With top 500, h 300 and buttons 16
        // high it starts at 484 and is 268 long, ending at 216, which is exactly the top edge of
        // the down button.
        s.trackX = s.onLeft ? x - b : x + w;
        s.trackW = b;
        s.up.x = s.trackX;
        s.up.y = top;
        s.trackY = top - s.up.h;
        s.trackH = h - s.down.h - s.up.h;
        s.down.x = s.trackX;
        s.down.y = top - h + s.down.h;
        // Only the x of the scroller parts is known here. Their y depends on the scroll position,
        // so SetScrollBar has to run after Layout.
        s.top.x = s.middle.x = s.bottom.x = s.extendable.x = s.trackX;
    }
    if (mBorder)
    {
        SSkinPiece* p = mBorder->pieces;
        const int ls = ScrollBarOnLeft() ? -b : 0;
        const int rs = ScrollBarOnLeft() ? 0 : b;
        SSkinPiece& tl = p[SSkinBorder::TopLeft];
        SSkinPiece& tr = p[SSkinBorder::TopRight];
        SSkinPiece& bl = p[SSkinBorder::BottomLeft];
        SSkinPiece& br = p[SSkinBorder::BottomRight];
        SSkinPiece& te = p[SSkinBorder::Top];
        SSkinPiece& le = p[SSkinBorder::Left];
        SSkinPiece& be = p[SSkinBorder::Bottom];
        SSkinPiece& re = p[SSkinBorder::Right];
        // The corners go first because the top and bottom strips start from their positions.
        Place(CornerTL, tl.offsetX, tl.offsetY, tl.x, tl.y);
        Place(CornerTR, tr.offsetX, tr.offsetY, tr.x, tr.y);
        Place(CornerBL, bl.offsetX, bl.offsetY, bl.x, bl.y);
        Place(CornerBR, br.offsetX, br.offsetY, br.x, br.y);
        const std::int64_t wide = w, high = h, bar = b;
        // The strip fills the gap between the corners: its width equals tr.x - te.x on whichever
        // side the bar is. With w 400, a bar of 16 on the right, tl 8 wide at offset -8 and tr at
        // offset 0, it is 416 wide.
        te.x = Placed(std::int64_t(tl.x) + tl.w);
        te.y = Placed(std::int64_t(top) + te.looks[0].h);
        te.w = Placed(wide + bar + tr.offsetX - tl.offsetX - tl.w);
        te.h = te.looks[0].h;
        be.x = Placed(std::int64_t(bl.x) + bl.w);
        be.y = Placed(std::int64_t(top) - high);
        be.w = Placed(wide + bar + br.offsetX - bl.offsetX - bl.w);
        be.h = be.looks[0].h;
        le.x = Placed(std::int64_t(x) - le.looks[0].w + ls);
        // The left strip begins at the lower edge of the top left corner, and its height takes it
        // down to the upper edge of the bottom left one, so le.y - le.h equals bl.y. The right
        // strip follows the same rule with its own corners.
        le.y = Placed(std::int64_t(top) + tl.offsetY - tl.h);
        le.w = le.looks[0].w;
        le.h = Placed(high + tl.offsetY - bl.offsetY - tl.h);
        re.x = Placed(std::int64_t(x) + w + rs);
        re.y = Placed(std::int64_t(top) + tr.offsetY - tr.h);
        re.w = re.looks[0].w;
        re.h = Placed(high + tr.offsetY - br.offsetY - tr.h);
    }
    mDrawX = x;
    mDrawTop = top;
}

void CConsoleSkin::SetScrollBar(float position, float size)
{
    if (mStatus != SkinLoaded || !mScrollBar)
        return;
    SSkinScrollBar& s = *mScrollBar;
    // Written as a negated comparison so that a NaN also becomes 0. Position 0 puts the scroller
    // right under the up button, 1 at the lower end of the track.
    if (!(position >= 0.0f))
        position = 0.0f;
    position = std::min(position, 1.0f);
    if (s.hasExtendable)
    {
        const int fixed = s.top.h + s.middle.h + s.bottom.h;
        if (s.trackH <= 0)
            size = 1.0f; // no track to share out
        else
        {
            // The scroller may not shrink below its three fixed parts. If those are longer than
            // the track, say 40 on 20, least is 2, and the upper limit below rises with it instead
            // of cutting the size to 1.
            const float least = static_cast<float>(fixed) / static_cast<float>(s.trackH);
            if (!(size >= least))
                size = least;
            size = std::min(size, std::max(1.0f, least));
        }
        // The conversion to int drops the fraction and could end a pixel short of the fixed parts,
        // hence the second lower limit. Half of a track of 268 gives 134.
        s.scrollerHeight = std::max(fixed, static_cast<int>(static_cast<float>(s.trackH) * size));
        s.extendable.h = s.scrollerHeight - s.bottom.h - s.top.h;
    }
    // The free length of the track is scaled by the position. With up.y 500, an up button of 16, a
    // track of 268 and a scroller of 134, position 0.5 gives 500 - 67 - 16 = 417, and position 1
    // gives 350, whose lower end 216 is the track's end.
    s.top.y = s.up.y - static_cast<int>(static_cast<float>(s.trackH - s.scrollerHeight) * position) - s.up.h;
    s.extendable.y = s.top.y - s.top.h;
    // The middle part is centred on the scroller's full length, on top of the extendable part if
    // there is one.
    s.middle.y = s.top.y - (s.scrollerHeight - s.middle.h) / 2;
    s.bottom.y = s.top.y - s.scrollerHeight + s.bottom.h;
}

namespace
{
bool OverButton(const SSkinButton* b, int px, int py)
{
    // A button the skin does not define is null and is never hit.
    return b && Within(px, b->x, b->x + b->w) && Within(py, b->y - b->h, b->y);
}
}

bool CConsoleSkin::OverCloseButton() const
{
    return OverButton(mButtons[ButtonClose].get(), mPointerX, mPointerY);
}

bool CConsoleSkin::OverMaximiseButton() const
{
    // Which of the two buttons is tested depends on the window's state; if the skin lacks that
    // one, the result is false even over the other.
    return OverButton(mMaximised ? mButtons[ButtonRestore].get() : mButtons[ButtonMaximise].get(), mPointerX,
                      mPointerY);
}

bool CConsoleSkin::OverRollUpButton() const
{
    return OverButton(mRolledUp ? mButtons[ButtonUnroll].get() : mButtons[ButtonRollUp].get(), mPointerX,
                      mPointerY);
}

bool CConsoleSkin::OverUpButton() const
{
    return mScrollBar && OverButton(&mScrollBar->up, mPointerX, mPointerY);
}

bool CConsoleSkin::OverDownButton() const
{
    return mScrollBar && OverButton(&mScrollBar->down, mPointerX, mPointerY);
}

bool CConsoleSkin::OverTrack() const
{
    if (!mScrollBar)
        return false;
    const SSkinScrollBar& s = *mScrollBar;
    // The track includes the stretch the scroller covers, so code that treats the two differently
    // has to ask OverScroller as well.
    return Within(mPointerX, s.trackX, s.trackX + s.trackW) && Within(mPointerY, s.trackY - s.trackH, s.trackY);
}

bool CConsoleSkin::OverScroller() const
{
    if (!mScrollBar)
        return false;
    const SSkinScrollBar& s = *mScrollBar;
    // The parts count as one piece, from the top part's upper edge to the bottom part's lower
    // edge, across the full width of the track.
    return Within(mPointerX, s.trackX, s.trackX + s.trackW) && Within(mPointerY, s.bottom.y - s.bottom.h, s.top.y);
}

bool CConsoleSkin::OverTitleBar() const
{
    if (!mTitleBar || !mBorder)
        return false;
    const SSkinPiece* p = mBorder->pieces;
    const int px = mPointerX, py = mPointerY;
    switch (mTitleBar->side)
    {
    case SideTop:
        // The title bar is the border strip on the title's side together with the corners at both
        // its ends, not just the title text or picture.
        return Within(px, p[SSkinBorder::TopLeft].x, p[SSkinBorder::TopRight].x + p[SSkinBorder::TopRight].w) &&
               Within(py, p[SSkinBorder::Top].y - p[SSkinBorder::Top].h, p[SSkinBorder::Top].y);
    case SideBottom:
        return Within(px, p[SSkinBorder::BottomLeft].x,
                      p[SSkinBorder::BottomRight].x + p[SSkinBorder::BottomRight].w) &&
               Within(py, p[SSkinBorder::Bottom].y - p[SSkinBorder::Bottom].h, p[SSkinBorder::Bottom].y);
    case SideLeft:
        return Within(px, p[SSkinBorder::Left].x, p[SSkinBorder::Left].x + p[SSkinBorder::Left].w) &&
               Within(py, p[SSkinBorder::BottomLeft].y - p[SSkinBorder::BottomLeft].h, p[SSkinBorder::TopLeft].y);
    case SideRight:
        return Within(px, p[SSkinBorder::Right].x, p[SSkinBorder::Right].x + p[SSkinBorder::Right].w) &&
               Within(py, p[SSkinBorder::BottomRight].y - p[SSkinBorder::BottomRight].h,
                      p[SSkinBorder::TopRight].y);
    default:
        return false;
    }
}

bool CConsoleSkin::Inside() const
{
    // Rolled up, the title bar is all that counts as the console. With a title side of SideNone
    // OverTitleBar is false, so nothing is inside then.
    if (mRolledUp)
        return OverTitleBar();
    if (!mBorder || !mTitleBar)
        return false;
    const SSkinPiece* p = mBorder->pieces;
    return Within(mPointerX, p[SSkinBorder::Left].x, p[SSkinBorder::Right].x + p[SSkinBorder::Right].w) &&
           Within(mPointerY, p[SSkinBorder::Bottom].y - p[SSkinBorder::Bottom].h, p[SSkinBorder::Top].y);
}

void CConsoleSkin::SetPointer(int x, int y, int leftHeld, int middleHeld, int rightHeld)
{
    // Stored before anything else because the Over tests below read these members, and kept even
    // without a loaded skin. The y has to count upward as in Layout, not down from the top of the
    // window.
    mPointerX = x;
    mPointerY = y;
    mLeftHeld = leftHeld;
    mMiddleHeld = middleHeld;
    mRightHeld = rightHeld;
    if (mStatus != SkinLoaded)
        return;
    // Any held button shows the pressed look on the piece under the pointer. Border pieces never
    // take it; they just switch between active and inactive.
    const int v = (leftHeld || middleHeld || rightHeld) ? LookPressed : LookActive;
    if (mBorder)
        for (SSkinPiece& piece : mBorder->pieces)
            piece.state = Inside() ? LookActive : LookInactive;
    if (mButtons[ButtonClose])
        mButtons[ButtonClose]->state = OverCloseButton() ? v : LookInactive;
    if (mButtons[ButtonRestore])
    {
        // The test looks at the button that fits the current state, but both take the result, so
        // the look carries over when the window is maximised or restored.
        const int state = OverMaximiseButton() ? v : LookInactive;
        mButtons[ButtonRestore]->state = state;
        if (mButtons[ButtonMaximise])
            mButtons[ButtonMaximise]->state = state;
    }
    if (mButtons[ButtonUnroll])
    {
        const int state = OverRollUpButton() ? v : LookInactive;
        mButtons[ButtonUnroll]->state = state;
        if (mButtons[ButtonRollUp])
            mButtons[ButtonRollUp]->state = state;
    }
    if (mScrollBar)
    {
        SSkinScrollBar& s = *mScrollBar;
        s.down.state = OverDownButton() ? v : LookInactive;
        s.up.state = OverUpButton() ? v : LookInactive;
        const int scroller = OverScroller() ? v : LookInactive;
        s.top.state = s.middle.state = s.bottom.state = s.extendable.state = scroller;
    }
}

// The middle scroller part sets the width of the whole bar. The 0 without a bar makes the shifts
// in Place and Layout vanish, so they need no case of their own.
int CConsoleSkin::ScrollBarWidth() const { return Loaded() && mScrollBar ? mScrollBar->middle.w : 0; }
bool CConsoleSkin::ScrollBarOnLeft() const { return Loaded() && mScrollBar && mScrollBar->onLeft; }
// The size comes from the first look, which holds what DIMS gave; the piece's own w and h are
// rewritten by Layout. The frame sizes can thus be asked before the first layout.
int CConsoleSkin::TopFrame() const { return Loaded() && mBorder ? mBorder->pieces[SSkinBorder::Top].looks[0].h : 0; }
int CConsoleSkin::BottomFrame() const
{
    return Loaded() && mBorder ? mBorder->pieces[SSkinBorder::Bottom].looks[0].h : 0;
}
int CConsoleSkin::LeftFrame() const
{
    return Loaded() && mBorder ? mBorder->pieces[SSkinBorder::Left].looks[0].w : 0;
}
int CConsoleSkin::RightFrame() const
{
    return Loaded() && mBorder ? mBorder->pieces[SSkinBorder::Right].looks[0].w : 0;
}
int CConsoleSkin::TitleSide() const { return Loaded() && mTitleBar ? mTitleBar->side : SideNone; }
int CConsoleSkin::UpButtonHeight() const { return Loaded() && mScrollBar ? mScrollBar->up.h : 0; }
int CConsoleSkin::DownButtonHeight() const { return Loaded() && mScrollBar ? mScrollBar->down.h : 0; }
int CConsoleSkin::ScrollerHeight() const { return Loaded() && mScrollBar ? mScrollBar->scrollerHeight : 0; }
int CConsoleSkin::ScrollerCentre() const
{
    // The centre lies half the height below the top edge, so it is subtracted: 417 - 134 / 2 =
    // 350. It is current only after SetScrollBar has placed the scroller.
    return Loaded() && mScrollBar ? mScrollBar->top.y - mScrollBar->scrollerHeight / 2 : 0;
}
}
