#pragma once
#include "console/ConsoleTexture.h"
#include "console/ConsoleTimer.h"
#include "console/ConsoleVariables.h"

#include <memory>
#include <string>

namespace CONSOLE
{
class CConsoleFont;
class CConsoleParser;

// Whether v lies in [low, high], both edges included: the hit tests of the
// frame and the window in window pixels.
inline bool Within(int v, int low, int high)
{
    return low <= v && v <= high;
}

// A rectangle of the skin map and the piece cut from it.
struct SSkinRect
{
    int x = 0, y = 0, w = 0, h = 0;
    std::unique_ptr<CConsoleTexture> texture;
};

enum : int
{
    CornerTL = 0,
    CornerTR = 1,
    CornerBL = 2,
    CornerBR = 3
};

// A button's or piece's look, the index of its picture and its state: a
// piece has the first two.
enum : int
{
    LookInactive = 0,
    LookActive = 1, // the pointer is over it
    LookPressed = 2,
    LookCount = 3
};

// The window buttons, in the order of their blocks' names in a skin file.
enum : int
{
    ButtonClose = 0,
    ButtonMaximise = 1,
    ButtonRestore = 2,
    ButtonRollUp = 3,
    ButtonUnroll = 4,
    ButtonCount = 5
};

// The skin's status (Status()).
enum : int
{
    SkinNotLoaded = 0,
    SkinLoaded = 1,
    SkinLoading = 2
};

struct SSkinButton
{
    SSkinRect looks[LookCount];
    int state = LookInactive;
    int x = 0, y = 0, w = 0, h = 0; // placed; w and h are the DIMS size
    int corner = CornerTL;
    int offsetX = 0, offsetY = 0; // offsetY stored negated (the file counts downward)
};

struct SSkinPiece
{
    SSkinRect looks[2]; // LookInactive, LookActive
    int state = LookInactive;
    int x = 0, y = 0, w = 0, h = 0;
    int fillMode = 1; // 1 tiled, 0 stretched
    int offsetX = 0, offsetY = 0;
};

struct SSkinBorder
{
    enum
    {
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
        Top,
        Left,
        Bottom,
        Right,
        Count
    };
    SSkinPiece pieces[Count];
};

enum : int
{
    SideNone = 0,
    SideTop = 1,
    SideLeft = 2,
    SideRight = 3,
    SideBottom = 4
};

struct SSkinTitleBar
{
    std::unique_ptr<SSkinRect> map;
    std::string title;
    int fontWidth = 8, fontHeight = 8;
    bool centred = false;
    CConsoleFont* font = nullptr;
    int side = SideNone;
    int corner = CornerTL;
    int offsetX = 0, offsetY = 0;
};

struct SSkinScrollBar
{
    SSkinButton up, down;
    SSkinButton top, middle, bottom, extendable;
    SSkinRect background;
    int trackX = 0, trackY = 0, trackW = 0, trackH = 0;
    int scrollerHeight = 0;
    int fillMode = 1;
    bool hasExtendable = false;
    int onLeft = 0;
};

// The console window's frame: border, title bar, buttons, scroll bar and
// background, all cut from one map picture named in a skin file. Works in
// GL window pixels (origin bottom left, y up); a placed rectangle is its
// top-left corner and size.
class CConsoleSkin
{
public:
    CConsoleSkin(); // registers "skin_gridmode"
    ~CConsoleSkin();
    CConsoleSkin(const CConsoleSkin&) = delete;
    CConsoleSkin& operator=(const CConsoleSkin&) = delete;

    bool Load(const char* file, int width, int height, CConsoleFont* font);
    void Unload();
    int Status() const { return mStatus; }
    bool Loaded() const { return mStatus == SkinLoaded; }

    void Layout(int x, int top, int w, int h);
    void SetScrollBar(float position, float size);
    void DrawFrame(int w, int h);
    void SetPointer(int x, int y, int leftHeld, int middleHeld, int rightHeld);

    bool OverCloseButton() const;
    bool OverMaximiseButton() const;
    bool OverRollUpButton() const;
    bool OverUpButton() const;
    bool OverDownButton() const;
    bool OverTrack() const;
    bool OverScroller() const;
    bool OverTitleBar() const;
    bool Inside() const;

    void SetMaximised(bool on) { mMaximised = on; }
    void SetRolledUp(bool on) { mRolledUp = on; }

    // Measures the console view reads; 0 for what the skin lacks or when no
    // skin is loaded.
    int ScrollBarWidth() const;
    bool ScrollBarOnLeft() const;
    int TopFrame() const;
    int BottomFrame() const;
    int LeftFrame() const;
    int RightFrame() const;
    int TitleSide() const;
    int UpButtonHeight() const;
    int DownButtonHeight() const;
    int ScrollerHeight() const;
    // Centre of the placed scroller (y up), for dragging it.
    int ScrollerCentre() const;

    CConsoleTexture* Background() { return mBackground.get(); }
    // Null for a button the skin lacks or an index outside Button*.
    const SSkinButton* Button(int which) const;
    const SSkinScrollBar* ScrollBar() const { return mScrollBar.get(); }
    const SSkinBorder* Border() const { return mBorder.get(); }
    const SSkinTitleBar* TitleBar() const { return mTitleBar.get(); }
    const float* BackgroundColour() const { return mBackColour; }

private:
    enum class TEntry
    {
        Read,
        Other,
        Failed
    };
    template <class TItem>
    TEntry ReadLookEntry(TItem& item, const std::string& word);
    bool ReadFillMode(int& fillMode);
    template <class TReadEntry>
    bool ReadBlock(TReadEntry readEntry);
    template <class TItem, class TReadOwn>
    bool ReadLookBlock(TItem& item, const char* ownWord, TReadOwn readOwn);
    bool ReadButton(SSkinButton& button);
    bool ReadPiece(SSkinPiece& piece);
    bool ReadBorder(SSkinBorder& border);
    bool ReadTitle(SSkinTitleBar& title);
    bool ReadScrollBar(SSkinScrollBar& bar);
    bool ReadInts(int* out, int count);
    bool ReadCorner(int& corner);
    void Cut(SSkinRect& rect);
    void Place(int corner, int ox, int oy, int& outX, int& outY) const;
    void DrawPiece(const SSkinRect& look, int x, int y, int w, int h, bool tiled) const;
    void DrawButton(const SSkinButton& b) const;
    void DrawBorderPiece(int index, bool tiled) const;

    int mStatus = SkinNotLoaded;
    CConsoleParser* mParser = nullptr;
    int mPointerX = 0, mPointerY = 0;
    int mLeftHeld = 0, mMiddleHeld = 0, mRightHeld = 0;
    float mDriftU = 0.0f, mDriftV = 0.0f;
    int mDrawX = 0, mDrawTop = 0;
    int mLayoutX = 0, mLayoutTop = 0, mLayoutW = 0, mLayoutH = 0;
    SConsoleImage mMap;
    std::unique_ptr<CConsoleTexture> mBackground;
    float mBackColour[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    int mBackgroundMode = 0;
    std::unique_ptr<SSkinButton> mButtons[ButtonCount];
    std::unique_ptr<SSkinTitleBar> mTitleBar;
    std::unique_ptr<SSkinScrollBar> mScrollBar;
    std::unique_ptr<SSkinBorder> mBorder;
    CConsoleTimer mTimer;
    bool mMaximised = false;
    bool mRolledUp = false;
    SConsoleVariable mGridMode;
};
}
