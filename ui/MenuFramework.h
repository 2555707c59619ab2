#pragma once
// What every menu page shares: the key latch, the selector, showing and
// hiding a page's objects, and the item behaviours that move the selector.
// A menu page is a pair of state functions of the one "MainMenuInit"
// behaviour of the menu level; they work on the current level, whatever
// object carries them.
#include "gameplay/RaceState.h"

#include <string>

class CBaseObject;
class CHUDObject;

namespace MANAGER
{
class CGameLevel;
class CMenuLevel;
}
namespace GRAPHICS
{
class COBase;
class COText;
class COSurface;
}

namespace BEHAVIOR
{
class CBehavior;

// True when, the last time an Input function looked, none of the keys it
// watches was down; every page's Init clears it, so a page never acts on the
// key that opened it.
extern bool gMenuKeysReleased;
// The highest selectable position of the shown page.
extern float gMenuLastItem;
// The selector object shown on the page.
extern std::string gSelectorName;

namespace MENU
{
enum TMenuKey : int
{
    KEY_ENTER = 13,
    KEY_SPACE = 32,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
};

// Page numbers kept in the menu level while a page runs.
enum TMenuPage : int
{
    PAGE_MAIN = 0,
    PAGE_SINGLE_PLAYER = 1,
    PAGE_HOST_OR_JOIN = 2,
    PAGE_HOST = 3,
    PAGE_JOIN = 4,
    PAGE_OPTIONS = 6,
    PAGE_TEXT = 8,
};

// The current level (null without a manager) and its "HUD" child.
MANAGER::CGameLevel* CurrentLevel();
CBaseObject* CurrentHUD();
bool KeyDown(int virtualKey);
// The window's client size (800 x 600 without a window).
void WindowSize(int& width, int& height);

// The level's "MainMenuSelector" (0 without a level).
float GetSelection();
void SetSelection(float selection);

// A HUD object of that name among the HUD's children, or null (a name that
// is missing, or names another class).
CHUDObject* FindItem(CBaseObject* hud, const std::string& name);
using RACE::GraphicsOf;
GRAPHICS::COText* TextOf(CBaseObject* object);
GRAPHICS::COSurface* SurfaceOf(CBaseObject* object);
// The text of a named item; a missing item or text is skipped.
void SetItemText(CBaseObject* hud, const std::string& name, const std::string& text);
std::string GetItemText(CBaseObject* hud, const std::string& name);
void SetItemColour(CBaseObject* hud, const std::string& name, float r, float g, float b, float a);
// A colour name is drawn in its own colour, lifted towards white only as far
// as it takes to read on the menus' dark backdrop: pure blue on that navy
// does not. Brighter colours pass unchanged.
void SetItemColourReadable(CBaseObject* hud, const std::string& name, float r, float g, float b);
void HideItem(CBaseObject* hud, const std::string& name);
// Rewrites the alpha of a graphics object, keeping its colour.
void SetAlpha(GRAPHICS::COBase* graphics, float alpha);

// Blanks in front of the text until it is `width` characters long.
std::string RightAlign(const std::string& text, std::size_t width);

// The common first steps of a page's Init: every page object hidden, the
// selector chosen, the selection on 1, the page number kept, the latch
// cleared; the selector object is shown at position 0.
void BeginPage(int page, const std::string& selector);

// One navigation step: with the latch set the selection moves by delta;
// latch or not, it wraps past either end.
float StepSelection(float selection, int delta, bool latch, float lastItem);
// A value index stepped by delta and wrapped into 0 .. count-1 (0 for an
// empty range).
int WrapIndex(int index, int delta, int count);
}

// Clears the visible bit of every child of the level's "HUD" but
// "Background".
void HideMenuPages(CBaseObject* level);
// Shows the HUD's child of that name at that menu position.
void ShowMenuItem(CBaseObject* hud, const std::string& name, float position);
// Hides the current selector, shows the new one and remembers it.
void SwitchMenuPage(CBaseObject* hud, std::string& currentName, const std::string& newName);

// Item behaviours: the selected item takes the selector to itself.
void MenuItem(CBehavior* self, CBaseObject* owner);
void TextMenuItem(CBehavior* self, CBaseObject* owner);
void MenuSelector(CBehavior* self, CBaseObject* owner);
}
