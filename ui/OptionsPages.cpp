/*
 * Runs the options page and the two text pages reached from it, controls and credits. An Init
 * function builds a page and sets mStateFunc to the matching Input function, which moves the
 * selection or leaves. OptionsPageInit copies the present settings into the gSaved globals and
 * shows them as texts; those texts are then the working copy, which OptionsPageInput reads back
 * before it handles keys. Volume edits reach the sound engine at once, while the rest waits for
 * OK, which saves what differs from the gSaved values.
 */
#include "ui/MenuPages.h"

#include "core/ObjectManager.h"
#include "gameplay/Behavior.h"
#include "render/GameWindow.h"
#include "render/GraphicsEngine.h"
#include "sound/Playlist.h"
#include "sound/SoundEngine.h"
#include "ui/MenuFramework.h"
#include "ui/OptionsSettings.h"

#include <algorithm>
#include <sstream>

namespace BEHAVIOR
{
// The settings as they stood when OptionsPageInit last ran: Cancel restores the volumes from here,
// and SaveOptions compares against them. Volumes are on the engine's scale, a tenth of the number
// on the page, so 0.7 here shows as 7.
float gSavedSfxVolume = 0.0f;
float gSavedMusicVolume = 0.0f;
bool gSavedJukebox = false;
bool gSavedFullscreen = false;
std::int32_t gSavedWidth = 800;
std::int32_t gSavedHeight = 600;
bool gSavedShaders = false;
// Position in the window's mDisplayModes of the size last shown; it equals the list's length when
// OptionsPageInit finds no mode of the window's size.
std::int32_t gResolutionIndex = 0;

namespace
{
constexpr std::size_t OPTION_WIDTH = 9;
constexpr float LAST_VALUE = 6.0f;
constexpr float OPTIONS_CANCEL = 10.0f;
const char* const kSoundFile = "Data/sfx.txt";
const char* const kGraphicsFile = "Data/graphics/graphicsinit.dat";
const char* const kCreditsFile = "data/credits.txt";

const char* const kControlsText = "Q- Cycle Nozzle\n"
                                  "A- Cycle Nozzle\n"
                                  "Left Arrow- Turn Left\n"
                                  "Right Arrow- Turn Right\n"
                                  "Up Arrow- Accelerate\n"
                                  "Down Arrow- Decelerate/Reverse\n"
                                  "Spacebar- Shoot Weapon";

GRAPHICS::CGameWindow* Window()
{
    auto* g = GRAPHICS::CGraphicsEngine::sGraphics;
    return g ? g->mWindow : nullptr;
}

std::string Number(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string OnOff(bool on)
{
    return on ? "ON" : "OFF";
}

std::string Resolution(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

void SetOption(CBaseObject* hud, const char* name, const std::string& text)
{
    MENU::SetItemText(hud, name, MENU::RightAlign(text, OPTION_WIDTH));
}

// Each text on its own, so one that does not read keeps the value it had
// at opening and leaves the others alone.
float ReadNumber(CBaseObject* hud, const char* name, float fallback)
{
    std::istringstream in(MENU::GetItemText(hud, name));
    float v = fallback;
    // A failed extraction can overwrite v with 0, so the fallback is returned explicitly.
    return in >> v ? v : fallback;
}

bool ReadOn(CBaseObject* hud, const char* name, bool fallback)
{
    // Extraction skips leading spaces; a word other than "OFF" counts as on, and a blank text
    // gives the fallback.
    std::istringstream in(MENU::GetItemText(hud, name));
    std::string word;
    return in >> word ? word != "OFF" : fallback;
}

MENU::SOptionValues OpeningValues()
{
    MENU::SOptionValues v;
    v.sfx = gSavedSfxVolume * 10.0f;
    v.music = gSavedMusicVolume * 10.0f;
    v.jukebox = gSavedJukebox;
    v.fullscreen = gSavedFullscreen;
    v.width = gSavedWidth;
    v.height = gSavedHeight;
    v.shaders = gSavedShaders;
    return v;
}

MENU::SOptionValues ReadOptions(CBaseObject* hud)
{
    const MENU::SOptionValues opening = OpeningValues();
    MENU::SOptionValues v = opening;
    v.sfx = ReadNumber(hud, "SFXVolumeValue", opening.sfx);
    v.music = ReadNumber(hud, "MusicVolumeValue", opening.music);
    v.jukebox = ReadOn(hud, "JukeboxValue", opening.jukebox);
    v.fullscreen = ReadOn(hud, "FullscreenValue", opening.fullscreen);
    std::istringstream res(MENU::GetItemText(hud, "ResolutionValue"));
    int w = 0, h = 0;
    char by = 0;
    // For "800x600" this takes 800, one separating character and 600. Width and height are
    // replaced together or not at all, so a half-read size cannot mix with the opening one.
    if (res >> w >> by >> h && w > 0 && h > 0)
    {
        v.width = w;
        v.height = h;
    }
    v.shaders = ReadOn(hud, "ShadersValue", opening.shaders);
    return v;
}

// Clamps to 0 to 10 before use: 10 with delta 1 stays 10, while 7 with delta -1 becomes 6 and goes
// to the engine as 0.6. The engine gets the change before it is confirmed, which is why Cancel has
// to restore the volumes.
void ChangeVolume(CBaseObject* hud, const char* name, float value, int delta, bool music)
{
    value = std::min(10.0f, std::max(0.0f, value + static_cast<float>(delta)));
    const float volume = value * 0.1f;
    if (SOUND::CSoundEngine* sound = SOUND::CSoundEngine::Instance)
        sound->SetVolumes(music ? nullptr : &volume, music ? &volume : nullptr);
    SetOption(hud, name, Number(value));
}

// Moves the index and the text only; the chosen size goes no further until OK saves it.
void ChangeResolution(CBaseObject* hud, int delta)
{
    GRAPHICS::CGameWindow* window = Window();
    // Without display modes the size stays the window's own.
    if (!window || window->mDisplayModes.empty())
        return;
    const int count = static_cast<int>(window->mDisplayModes.size());
    gResolutionIndex = MENU::WrapIndex(gResolutionIndex, delta, count);
    const auto& mode = window->mDisplayModes[static_cast<std::size_t>(gResolutionIndex)];
    SetOption(hud, "ResolutionValue", Resolution(mode.width, mode.height));
}

// The on/off items flip whichever way the key points, so delta matters only for the volumes and
// the resolution. Exact float comparison works because the selection moves in whole steps; the
// buttons, 7 to 10, match no branch.
void ChangeValue(CBaseObject* hud, float sel, const MENU::SOptionValues& v, int delta)
{
    if (sel == 1.0f)
        ChangeVolume(hud, "SFXVolumeValue", v.sfx, delta, false);
    else if (sel == 2.0f)
        ChangeVolume(hud, "MusicVolumeValue", v.music, delta, true);
    else if (sel == 3.0f)
        SetOption(hud, "JukeboxValue", OnOff(!v.jukebox));
    else if (sel == 4.0f)
        SetOption(hud, "FullscreenValue", OnOff(!v.fullscreen));
    else if (sel == 5.0f)
        ChangeResolution(hud, delta);
    else if (sel == 6.0f)
        SetOption(hud, "ShadersValue", OnOff(!v.shaders));
}

// The volumes are not sent again, since ChangeVolume has already done so. The jukebox and shader
// modes are switched directly, even if saving fails; a new size or fullscreen mode only leads to a
// reload request.
void ApplyOptions(const MENU::SOptionValues& v)
{
    if (SOUND::CSoundEngine* sound = SOUND::CSoundEngine::Instance)
        sound->SetPlaylistMode(v.jukebox);
    const MENU::SOptionsSaved saved = MENU::SaveOptions(v, OpeningValues(), kSoundFile, kGraphicsFile);
    if (saved.failed)
        DebugLine("The settings could not be saved: the game keeps its present mode.");
    if (saved.reloadRequested && CObjectManager::sManager)
        CObjectManager::sManager->mReloadRequested = true;
    if (auto* g = GRAPHICS::CGraphicsEngine::sGraphics; g && g->mShadersEnabled != v.shaders)
        g->mShadersEnabled = v.shaders;
}

void ActOnOption(CBehavior* self, float sel, const MENU::SOptionValues& v)
{
    if (sel == OPTIONS_CANCEL)
    {
        // Only the volumes need undoing, because the other edits exist just as texts on the page.
        if (SOUND::CSoundEngine* sound = SOUND::CSoundEngine::Instance)
            sound->SetVolumes(&gSavedSfxVolume, &gSavedMusicVolume);
        self->mStateFunc = &MainMenuInit;
    }
    else if (sel == 9.0f)
    {
        ApplyOptions(v);
        self->mStateFunc = &MainMenuInit;
    }
    else if (sel == 7.0f)
        self->mStateFunc = &ControlsPageInit;
    else if (sel == 8.0f)
        self->mStateFunc = &CreditsPageInit;
}

// The controls and credits pages: a text and its Back button.
void TextPageInit(CBehavior* self, const char* textItem, const std::string& text, const char* back,
                  TBehaviorFunc input)
{
    MENU::BeginPage(MENU::PAGE_TEXT, "SelectorButton");
    CBaseObject* hud = MENU::CurrentHUD();
    ShowMenuItem(hud, textItem, 0.0f);
    MENU::SetItemText(hud, textItem, text);
    ShowMenuItem(hud, back, 1.0f);
    gMenuLastItem = 1.0f;
    self->mStateFunc = input;
}

// A key still held from the previous page should not press Back, so Enter or Space counts only
// while gMenuKeysReleased is true, and a frame without either sets it.
void TextPageInput(CBehavior* self)
{
    if (MENU::KeyDown(MENU::KEY_ENTER) || MENU::KeyDown(MENU::KEY_SPACE))
    {
        if (gMenuKeysReleased && MENU::GetSelection() == 1.0f)
            self->mStateFunc = &OptionsPageInit;
    }
    else
        gMenuKeysReleased = true;
}
}

// The item numbers set here are the ones ChangeValue and ActOnOption test, so a new item means
// changing all three, along with LAST_VALUE and OPTIONS_CANCEL. The labels get 0, which the
// selection never rests on because it wraps between 1 and 10.
void OptionsPageInit(CBehavior* self, CBaseObject*)
{
    MENU::BeginPage(MENU::PAGE_OPTIONS, "SelectorTextRL");
    CBaseObject* hud = MENU::CurrentHUD();
    for (const char* label :
         {"SFXVolumeText", "MusicVolumeText", "JukeboxText", "FullscreenText", "ResolutionText", "ShadersText"})
        ShowMenuItem(hud, label, 0.0f);

    // Without a sound engine both volumes show as 10.
    float sfx = 1.0f, music = 1.0f;
    SOUND::CSoundEngine* sound = SOUND::CSoundEngine::Instance;
    if (sound)
        sound->GetVolumes(&sfx, &music);
    gSavedSfxVolume = sfx;
    gSavedMusicVolume = music;
    ShowMenuItem(hud, "SFXVolumeValue", 1.0f);
    SetOption(hud, "SFXVolumeValue", Number(sfx * 10.0f));
    ShowMenuItem(hud, "MusicVolumeValue", 2.0f);
    SetOption(hud, "MusicVolumeValue", Number(music * 10.0f));

    gSavedJukebox = sound && sound->GetPlaylist() && sound->GetPlaylist()->IsJukebox();
    ShowMenuItem(hud, "JukeboxValue", 3.0f);
    SetOption(hud, "JukeboxValue", OnOff(gSavedJukebox));

    GRAPHICS::CGameWindow* window = Window();
    gSavedFullscreen = window && window->mFullscreen;
    ShowMenuItem(hud, "FullscreenValue", 4.0f);
    SetOption(hud, "FullscreenValue", OnOff(gSavedFullscreen));

    MENU::WindowSize(gSavedWidth, gSavedHeight);
    ShowMenuItem(hud, "ResolutionValue", 5.0f);
    SetOption(hud, "ResolutionValue", Resolution(gSavedWidth, gSavedHeight));
    // Finds the mode that matches the window's size, so that Left and Right step from there. With
    // modes 800x600 and 1024x768 and a 1024x768 window, the index ends at 1.
    gResolutionIndex = 0;
    const std::size_t modes = window ? window->mDisplayModes.size() : 0;
    while (static_cast<std::size_t>(gResolutionIndex) < modes &&
           !(window->mDisplayModes[gResolutionIndex].width == gSavedWidth &&
             window->mDisplayModes[gResolutionIndex].height == gSavedHeight))
        ++gResolutionIndex;

    auto* g = GRAPHICS::CGraphicsEngine::sGraphics;
    gSavedShaders = g && g->mShadersEnabled;
    ShowMenuItem(hud, "ShadersValue", 6.0f);
    SetOption(hud, "ShadersValue", OnOff(gSavedShaders));

    ShowMenuItem(hud, "OptionsControls", 7.0f);
    ShowMenuItem(hud, "OptionsCredits", 8.0f);
    ShowMenuItem(hud, "OptionsOK", 9.0f);
    ShowMenuItem(hud, "OptionsCancel", OPTIONS_CANCEL);
    gMenuLastItem = OPTIONS_CANCEL;
    self->mStateFunc = &OptionsPageInput;
}

// gMenuKeysReleased makes one press count once: a frame that handles a key clears it, a held key
// then changes nothing, and a frame with none of these keys sets it again. When several keys are
// down the earliest branch wins, Enter and Space first.
void OptionsPageInput(CBehavior* self, CBaseObject*)
{
    using namespace MENU;
    CBaseObject* hud = CurrentHUD();
    float sel = GetSelection();
    const SOptionValues values = ReadOptions(hud);
    if (KeyDown(KEY_ENTER) || KeyDown(KEY_SPACE))
    {
        if (gMenuKeysReleased)
            ActOnOption(self, sel, values);
    }
    else if (KeyDown(KEY_RIGHT) || KeyDown(KEY_LEFT))
    {
        if (gMenuKeysReleased)
            ChangeValue(hud, sel, values, KeyDown(KEY_LEFT) ? -1 : 1);
    }
    else if (KeyDown(KEY_DOWN))
    {
        if (gMenuKeysReleased)
            sel += 1.0f;
        // Down from 10 gives 11, which wraps to 1 and brings back the value selector; going from 6
        // to 7 changes to the button selector.
        if (sel > OPTIONS_CANCEL)
        {
            sel = 1.0f;
            SwitchMenuPage(hud, gSelectorName, "SelectorTextRL");
        }
        if (sel > LAST_VALUE)
            SwitchMenuPage(hud, gSelectorName, "SelectorButton");
    }
    else if (KeyDown(KEY_UP))
    {
        if (gMenuKeysReleased)
            sel -= 1.0f;
        // The mirror case: Up from 1 gives 0, which wraps to 10, and 7 to 6 returns to the value
        // selector.
        if (sel < 1.0f)
        {
            sel = OPTIONS_CANCEL;
            SwitchMenuPage(hud, gSelectorName, "SelectorButton");
        }
        else if (sel <= LAST_VALUE)
            SwitchMenuPage(hud, gSelectorName, "SelectorTextRL");
    }
    else
    {
        gMenuKeysReleased = true;
        return;
    }
    SetSelection(sel);
    gMenuKeysReleased = false;
}

void ControlsPageInit(CBehavior* self, CBaseObject*)
{
    TextPageInit(self, "Controls", kControlsText, "ControlsBack", &ControlsPageInput);
}

void ControlsPageInput(CBehavior* self, CBaseObject*)
{
    TextPageInput(self);
}

// The credits file is read afresh each time the page opens.
void CreditsPageInit(CBehavior* self, CBaseObject*)
{
    TextPageInit(self, "CreditsText", MENU::ReadCreditsText(kCreditsFile), "CreditsBack", &CreditsPageInput);
}

void CreditsPageInput(CBehavior* self, CBaseObject*)
{
    TextPageInput(self);
}
}
