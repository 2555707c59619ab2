/*
 * Supplies the helpers that menu pages build on: finding the current level's HUD and its items,
 * reading keys, and changing text, colour and visibility. The selection lives in the level's
 * "MainMenuSelector" flag, and each shown item carries a "MenuPosition" flag. The item behaviours
 * compare the two, and the matching item moves the object named by gSelectorName to itself. A page
 * calls BeginPage before showing its own items, because that call hides what was there. Lookups
 * give null when something is missing, and the setters then do nothing.
 */
#include "ui/MenuFramework.h"

#include "core/EngineLinks.h"
#include "core/GameLevel.h"
#include "core/HUDObject.h"
#include "core/ObjectManager.h"
#include "render/Font.h"
#include "render/GraphicsObject.h"
#include "render/Surface.h"
#include "render/Text.h"

namespace BEHAVIOR
{
bool gMenuKeysReleased = true;
float gMenuLastItem = 1.0f;
std::string gSelectorName;

namespace MENU
{
MANAGER::CGameLevel* CurrentLevel()
{
    return CObjectManager::sManager ? CObjectManager::sManager->mCurrentLevel : nullptr;
}

CBaseObject* CurrentHUD()
{
    MANAGER::CGameLevel* level = CurrentLevel();
    if (!level)
        return nullptr;
    // The level's own HUD pointer wins; the search by name is the fallback while it is null.
    return level->mHUD ? level->mHUD : level->FindChild("HUD");
}

bool KeyDown(int virtualKey)
{
    // The range test comes before the array access, so a code outside 0 to 255 reads as not
    // pressed.
    return CObjectManager::sManager && virtualKey >= 0 && virtualKey < 256 &&
           CObjectManager::sManager->mKeys[virtualKey] != 0;
}

void WindowSize(int& width, int& height)
{
    MANAGER::ENGINES::GetWindowSize(width, height);
}

float GetSelection()
{
    MANAGER::CGameLevel* level = CurrentLevel();
    return level ? level->mFlags["MainMenuSelector"] : 0.0f;
}

void SetSelection(float selection)
{
    if (MANAGER::CGameLevel* level = CurrentLevel())
        level->mFlags["MainMenuSelector"] = selection;
}

CHUDObject* FindItem(CBaseObject* hud, const std::string& name)
{
    return hud ? dynamic_cast<CHUDObject*>(hud->FindChild(name)) : nullptr;
}

// Looks at the first child only, so an item's text must be its first child to be found. The same
// holds for SurfaceOf.
GRAPHICS::COText* TextOf(CBaseObject* object)
{
    return object ? dynamic_cast<GRAPHICS::COText*>(object->mChild) : nullptr;
}

GRAPHICS::COSurface* SurfaceOf(CBaseObject* object)
{
    return object ? dynamic_cast<GRAPHICS::COSurface*>(object->mChild) : nullptr;
}

void SetItemText(CBaseObject* hud, const std::string& name, const std::string& text)
{
    if (GRAPHICS::COText* t = TextOf(FindItem(hud, name)))
    {
        t->mText = text;
        // A display list keeps drawing commands compiled earlier, so the one made from the old
        // text is dropped.
        t->DeleteDisplayList();
    }
}

// An empty result can mean a missing item as well as an empty text.
std::string GetItemText(CBaseObject* hud, const std::string& name)
{
    GRAPHICS::COText* t = TextOf(FindItem(hud, name));
    return t ? t->mText : std::string();
}

void SetItemColour(CBaseObject* hud, const std::string& name, float r, float g, float b, float a)
{
    if (GRAPHICS::COBase* graphics = GraphicsOf(FindItem(hud, name)))
    {
        const float colour[4] = {r, g, b, a};
        graphics->SetColor(colour);
    }
}

void SetItemColourReadable(CBaseObject* hud, const std::string& name, float r, float g, float b)
{
    // Luma of the colour as it stands (Rec. 709 weights on the stored
    // values). At this floor pure blue reads on the backdrop and pure red
    // is barely lifted.
    constexpr float MIN_LUMA = 0.3f;
    const float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    if (luma < MIN_LUMA)
    {
        // The weights add up to 1, so moving every channel the fraction t towards white raises the
        // luma by t * (1 - luma), exactly to the floor. Pure blue has luma 0.0722, which gives t
        // of about 0.246 and the colour (0.246, 0.246, 1). The divisor stays above 0.7 in this
        // branch.
        const float t = (MIN_LUMA - luma) / (1.0f - luma);
        r += t * (1.0f - r);
        g += t * (1.0f - g);
        b += t * (1.0f - b);
    }
    SetItemColour(hud, name, r, g, b, 1.0f);
}

// Works on CHUDObject items only, whereas ShowMenuItem accepts a child of any class.
void HideItem(CBaseObject* hud, const std::string& name)
{
    if (CHUDObject* item = FindItem(hud, name))
        item->mState &= ~OBJECT_STATE_VISIBLE;
}

void SetAlpha(GRAPHICS::COBase* graphics, float alpha)
{
    if (!graphics)
        return;
    const float colour[4] = {graphics->mColor.x, graphics->mColor.y, graphics->mColor.z, alpha};
    graphics->SetColor(colour);
}

std::string RightAlign(const std::string& text, std::size_t width)
{
    // Longer text comes back uncut. The size test also keeps the unsigned subtraction from
    // wrapping round. "Red" at width 11 gets eight blanks.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void BeginPage(int page, const std::string& selector)
{
    MANAGER::CGameLevel* level = CurrentLevel();
    // Has to run before the selector is shown at the end, or it would hide the selector again.
    HideMenuPages(level);
    gSelectorName = selector;
    SetSelection(1.0f);
    // Other kinds of level have no page number to keep, so only this step is skipped for them.
    if (auto* menu = dynamic_cast<MANAGER::CMenuLevel*>(level))
        menu->mMenuState = page;
    gMenuKeysReleased = false;
    ShowMenuItem(CurrentHUD(), gSelectorName, 0.0f);
}

// With 4 as last item, a step down from 4 gives 5 and wraps to 1, and a step up from 1 gives 0 and
// wraps to 4. Only the end in the direction of travel is tested.
float StepSelection(float selection, int delta, bool latch, float lastItem)
{
    if (latch)
        selection += static_cast<float>(delta);
    if (delta > 0 && selection > lastItem)
        selection = 1.0f;
    else if (delta < 0 && selection < 1.0f)
        selection = lastItem;
    return selection;
}

// Overshooting lands on the opposite end and carries no remainder: index 1 with delta 5 and count
// 4 gives 0, not 2. It therefore suits steps of one.
int WrapIndex(int index, int delta, int count)
{
    if (count <= 0)
        return 0;
    index += delta;
    if (index < 0)
        index = count - 1;
    else if (index >= count)
        index = 0;
    return index;
}
}

void HideMenuPages(CBaseObject* level)
{
    CBaseObject* hud = level ? level->FindChild("HUD") : nullptr;
    if (!hud)
        return;
    // Hidden items keep their "MenuPosition" from earlier pages, which is why SelectedItem tests
    // visibility too.
    for (CBaseObject* c = hud->mChild; c; c = c->mNext)
        if (c->mName != "Background")
            c->mState &= ~OBJECT_STATE_VISIBLE;
}

void ShowMenuItem(CBaseObject* hud, const std::string& name, float position)
{
    CBaseObject* item = hud ? hud->FindChild(name) : nullptr;
    if (!item)
        return;
    item->mState |= OBJECT_STATE_VISIBLE;
    item->mFlags["MenuPosition"] = position;
}

// Hiding comes before showing, so switching to the selector already in use leaves it visible. The
// name is updated even without a HUD.
void SwitchMenuPage(CBaseObject* hud, std::string& currentName, const std::string& newName)
{
    if (hud)
    {
        if (CBaseObject* old = hud->FindChild(currentName))
            old->mState &= ~OBJECT_STATE_VISIBLE;
        if (CBaseObject* now = hud->FindChild(newName))
            now->mState |= OBJECT_STATE_VISIBLE;
    }
    currentName = newName;
}

namespace
{
// The owner as a shown item at the selected position, or null.
CHUDObject* SelectedItem(CBaseObject* owner)
{
    auto* item = dynamic_cast<CHUDObject*>(owner);
    // Without this test, a hidden item of another page with the same position would pull the
    // selector to itself.
    if (!item || !item->IsVisible())
        return nullptr;
    return item->mFlags["MenuPosition"] == MENU::GetSelection() ? item : nullptr;
}
}

void MenuItem(CBehavior*, CBaseObject* owner)
{
    CHUDObject* item = SelectedItem(owner);
    if (!item)
        return;
    if (CHUDObject* selector = MENU::FindItem(MENU::CurrentHUD(), gSelectorName))
        selector->mPosition = item->mPosition;
}

// Places the selector by the size of the text, in whole-number arithmetic: a width of 120 and a
// font height of 20 add 60 to x and 15 to y. An item without text uses zero for both, so the
// selector lands on the item's own position.
void TextMenuItem(CBehavior*, CBaseObject* owner)
{
    CHUDObject* item = SelectedItem(owner);
    if (!item)
        return;
    CHUDObject* selector = MENU::FindItem(MENU::CurrentHUD(), gSelectorName);
    if (!selector)
        return;
    int width = 0, height = 0;
    if (GRAPHICS::COText* text = MENU::TextOf(item))
    {
        width = static_cast<int>(text->GetTextWidth());
        height = text->mFont ? text->mFont->mHeight : 0;
    }
    selector->mPosition.x = item->mPosition.x + static_cast<float>(width / 2);
    selector->mPosition.y = item->mPosition.y + static_cast<float>((3 * height) / 4);
}

// Has nothing to do, since the selected item's behaviour sets the selector's position.
void MenuSelector(CBehavior*, CBaseObject*) {}
}
