#pragma once
#include "core/BaseObject.h"

#include <sstream>
#include <string>
#include <vector>

namespace CONSOLE
{
// The game's console: the "Console" node of the object tree (a child of the
// object manager). It starts and stops the console library, loads the fonts,
// skin and configuration, registers the game's commands and variables,
// pauses the game while the console is open, shows the debug text stream
// and reports changes of the window size.
//
// What the object manager calls:
// - `new CConsole(width, height)` with the game window's size, in the
//   manager's child order (after the physics engine, before the graphics
//   engine); deleting it writes "data/console/config.ini" and stops the library.
// - `Draw()` once per frame, after the current level and before the frame is
//   presented.
// - From the window procedure, before the game sees the input (each returns
//   true when the console took it, and the game should then ignore it):
//     WM_KEYDOWN  -> `VirtualKey(virtualKeyCode, mouseX, mouseY)`
//     WM_CHAR     -> `Keyboard(characterByte, mouseX, mouseY)`
//     WM_MOUSEMOVE -> `MouseMove(x, y)`
//     WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP
//                 -> `MouseButton(message, x, y)`
//     WM_SIZE     -> `ResizeWindow(width, height)` on the object
//   While the console is open with its input active, `VirtualKey` takes
//   Escape (27), so Escape never quits the game or leaves a race then.
// The static hooks work on the library and do nothing before it starts.
class CConsole : public CBaseObject
{
public:
    CConsole(int width, int height);
    ~CConsole() override;

    void Draw() override;

    static bool Keyboard(unsigned char key, int x, int y);
    static bool VirtualKey(int virtualKey, int x, int y);
    static bool MouseButton(unsigned message, int x, int y);
    static bool MouseMove(int x, int y);
    // True while the console is open (or opening) with its input active.
    static bool TakesKeyboard();
    void ResizeWindow(int width, int height);

    // Thin forwarders to the library.
    void Print(const std::string& text);
    void SetVariable(const std::string& name, const std::string& value);
    void SetVariable(const std::string& name, float value);
    void SetVariable(const std::string& name, int value);
    std::string GetString(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    int GetInt(const std::string& name) const;
    CConsole& Append(const std::string& text);
    CConsole& Append(int value);
    CConsole& Append(float value);
    void FlushText();

    // The steps of Draw that need no GL (tests call them one by one).
    void Autopause();
    void DrainDebugStream();
    void ReportResize();

    // Library special-key code of a Windows virtual key, or -1.
    static int SpecialKeyCode(int virtualKey);
    // (button, state) of a Windows mouse message; false for any other message.
    static bool MouseMessage(unsigned message, int& button, int& state);
    // The object a "cmd" path names below root: each component is looked for
    // among the direct children first, then in the subtree search.
    static CBaseObject* FindByPath(CBaseObject* root, const std::string& path);

    // What pausing stops: the physics engine and the current level (either
    // may be absent). Tests may install their own list.
    static std::vector<CBaseObject*> PauseTargets();
    static void SetPauseTargetsForTests(std::vector<CBaseObject*>* targets) { sTestTargets = targets; }
    static void SetGameActive(bool active);

    static const char* const ConfigFile;

private:
    bool mLibraryRunning = false;
    // The configuration file is there but could not be read: it is the
    // player's, so the exit leaves it as it is rather than writing defaults.
    bool mKeepConfigFile = false;
    std::string mPendingText;
    int mReportedWidth = 0, mReportedHeight = 0;
    int mWindowWidth = 0, mWindowHeight = 0;

    static std::vector<CBaseObject*>* sTestTargets;
};
}
