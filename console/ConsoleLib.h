#pragma once
#include "console/ConsoleLine.h"
#include "console/ConsoleVariables.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace CONSOLE
{
class CConsoleFont;
class CConsoleSkin;
class CConsoleTimer;

enum : int
{
    StateOpen = 0,
    StateOpening = 1,
    StateClosed = 2,
    StateClosing = 3
};

enum : int
{
    DisplayDropDown = 0,
    DisplayWindow = 1
};

// Special keys as the console numbers them.
enum : int
{
    KeyLeft = 100,
    KeyUp = 101,
    KeyRight = 102,
    KeyDown = 103,
    KeyPageUp = 104,
    KeyPageDown = 105,
    KeyHome = 106,
    KeyEnd = 107,
    KeyInsert = 108
};

// The console view: output buffer, edit line, prompt, cursor, scrolling, the
// open/close states with the roll-down, keyboard and mouse input, the notice
// lines shown while closed, and drawing. Pointer positions are window pixels
// with the origin at the top left; drawing is in GL window coordinates.
class CConsoleLib
{
public:
    static constexpr int OutputLimit = 2000; // output lines kept; the oldest go first
    static constexpr int NoticeLines = 10;
    static constexpr int CornerSize = 16; // pixels of the resize corners

    CConsoleLib(); // registers "cons_consoleKey" and "cons_enablelog"
    // What "cons_consoleKey" accepts: the decimal code of a visible
    // character (33 to 255 but 127), nothing else, so the console can
    // always be opened.
    static bool IsConsoleKeyText(const std::string& text);
    ~CConsoleLib();
    CConsoleLib(const CConsoleLib&) = delete;
    CConsoleLib& operator=(const CConsoleLib&) = delete;

    void Init(int screenWidth, int screenHeight);
    // Slot 1 main font, 2 notice font, 0 both.
    void LoadFont(const char* file, int slot);
    // Installs a font made elsewhere (slot 1 or 2); the view owns it.
    void SetFont(std::unique_ptr<CConsoleFont> font, int slot);
    bool LoadSkin(const char* file);

    void SetState(int state);
    int GetState() const { return mState; }
    void Close();
    void Toggle();

    int Key(unsigned char character, int x, int y);
    int SpecialKey(unsigned char code, int x, int y);
    int MouseMove(int x, int y);
    int MouseButton(int button, int buttonState, int x, int y);
    void Resize(int screenWidth, int screenHeight);

    void Draw();
    // The time-driven part of Draw without drawing: ages the notices and
    // moves the roll-down (Draw calls it with the frame time).
    void Advance(double seconds);

    void Clear();
    void Stats();
    void ClearEditLine();
    void SetEditLine(const char* text);
    const char* GetPromptText() const { return mPrompt.Text().c_str(); }
    void SetPrompt(std::string_view text);
    int SetSize(int width, int height);

    // Prints one formatted line (the body of LibPrint).
    void Print(std::string_view text);
    // What the console shows of a printed text: tabs become five blanks and
    // paired or closing HTML tags are removed (at most 1024 characters).
    static std::string DisplayText(std::string_view text);

    // The scroll arrows' auto-repeat while the left button is held (each frame).
    void RepeatScroll();
    // Top edge of the text rectangle in GL window coordinates.
    int WindowTop() const;

    void Scroll(int direction);
    void MoveCursor(int delta);
    void Recount();

    int CornerHit() const;
    int ScreenHit(int x, int y) const;
    void ScrollToPointer(int py, int pressY, int grab);
    void Maximise();
    void Restore();
    void ToggleMaximise();
    void ToggleRollUp();
    void SetDisplayMode(int mode);
    void ToggleDisplayMode();

    // The part of the edit line drawn and where the cursor goes.
    struct SEditView
    {
        int start = 0, end = 0;
        int cursorX = 0;
    };
    SEditView ComputeEditView() const;
    // Position of the scroller (1 = newest text at the bottom) and its size.
    float ScrollPosition() const;
    float ScrollSize() const;

    // Read access for the game object and for tests.
    const CConsoleLine& EditLine() const { return mEdit; }
    int CursorOffset() const { return mCursorOffset; }
    int OutputCount() const { return static_cast<int>(mOutput.size()); }
    const CConsoleLine& OutputLine(int i) const { return mOutput[i]; }
    int NoticeCount() const { return mNoticeCount; }
    const CConsoleLine& Notice(int i) const { return mNotices[i]; }
    bool InputActive() const { return mInputActive; }
    void SetInputActive(bool on) { mInputActive = on; }
    int TotalPieces() const { return mTotalPieces; }
    int VisibleRows() const { return mVisibleRows; }
    int ScrollOffset() const { return mScrollOffset; }
    bool Overwrite() const { return mOverwrite; }
    int HistoryIndex() const { return mHistoryIndex; }
    float Progress() const { return mProgress; }
    int X() const { return mX; }
    int Y() const { return mY; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int DisplayMode() const { return mDisplayMode; }
    bool Maximised() const { return mMaximised; }
    bool RolledUp() const { return mRolledUp; }
    void SetAnimated(bool on) { mAnimated = on; }
    bool Moving() const { return mMoving; }
    bool Resizing() const { return mResizing; }
    CConsoleSkin& Skin() { return *mSkin; }
    CConsoleFont* MainFont() const { return mMainFont.get(); }

private:
    bool Sliding() const { return mDisplayMode == DisplayDropDown && mAnimated; }
    bool IsOpen() const { return mState == StateOpen; }
    int LineHeight() const;
    int WrapWidth() const;
    void AddNotice(const std::string& text);
    void AppendOutput(const std::string& text);
    void FitWindow();
    void ApplyMaximisedRect();
    void PlaceWindowAt(int x, int y);
    void DrawWindow();
    void DrawText();
    void DrawNotices();
    bool SkinOver(bool (CConsoleSkin::*test)() const) const;
    void SyncSkinPointer();

    CConsoleLine mNotices[NoticeLines];
    int mNoticeCount = 0;
    float mNoticeAges[NoticeLines] = {};
    bool mInputActive = false;
    std::deque<CConsoleLine> mOutput;
    CConsoleLine mEdit;
    int mScrollOffset = 0;
    int mThumbGrab = 0;
    char mCursorChar = '|';
    bool mCursorNotCentred = false;
    int mCursorOffset = 0;
    bool mOverwrite = false;
    int mHeight = 0, mWidth = 0;
    int mX = 0, mY = 0;
    int mVisibleRows = 0;
    bool mAnimated = true;
    float mProgress = 1.0f;
    bool mMaximised = false;
    bool mRolledUp = false;
    int mSavedHeight = 0, mSavedWidth = 0, mSavedX = 0, mSavedY = 0;
    int mScreenWidth = 0, mScreenHeight = 0;
    CConsoleLine mPrompt;
    int mState = StateClosed;
    int mDisplayMode = DisplayWindow;
    int mCompletionStyle = 1;
    std::unique_ptr<CConsoleFont> mMainFont;
    std::unique_ptr<CConsoleFont> mNoticeFont;
    std::unique_ptr<CConsoleSkin> mSkin;
    int mPointerX = 0, mPointerY = 0;
    int mLeftHeld = 0, mMiddleHeld = 0, mRightHeld = 0;
    int mHistoryIndex = 0;
    int mPreviousKey = 0;
    int mDragStartX = 0, mDragStartY = 0, mDragStartWidth = 0, mDragStartHeight = 0;
    bool mMoving = false, mResizing = false, mDraggingThumb = false;
    int mResizeCorner = 0;
    int mDragX = 0, mDragY = 0;
    bool mLeftDown = false, mMiddleDown = false, mRightDown = false;
    double mLastReleaseTime = -1.0e9;
    double mLastRepeatTime = 0.0;
    bool mRepeating = false;
    std::unique_ptr<CConsoleTimer> mTimer;
    int mTotalPieces = 1;
    bool mCollectNotices = true;
    bool mShowNotices = true;
    float mNoticeLifetime = 2.5f;
    float mOpenSpeed = 4.0f, mCloseSpeed = 4.0f;
    float mBlinkRate = 2.0f;
    float mDoubleClickTime = 200.0f;
    float mRepeatInterval = 50.0f;

    SConsoleVariable mConsoleKey;
    SConsoleVariable mEnableLog;
};
}
