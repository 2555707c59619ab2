/*
 * Checks the path from key events to a source's control flags, and the engine that keeps the
 * sources. The player's input reads the hub in its Update and sets one flag per action, unless the
 * console takes the keyboard. The engine finds sources by name, updates them and destroys those it
 * replaces. The instance pointers and the installed engine table are global, so each test that
 * sets them has to leave them cleared for the next.
 */
#include "input/Input.h"

#include "core/EngineTable.h"

#include "tests/platform/InputEventSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

using namespace INPUT;
using namespace PLATFORM;

namespace
{
using TTTEST::Key;

// Copies the flags into a std::array, which compares by value, so one check covers all of them.
// The source's array must not be longer than CONTROL_FLAG_COUNT, or the copy would run past the
// end.
std::array<std::uint8_t, CONTROL_FLAG_COUNT> Flags(const CInput& in)
{
    std::array<std::uint8_t, CONTROL_FLAG_COUNT> out{};
    std::copy(std::begin(in.mControls), std::end(in.mControls), out.begin());
    return out;
}

// Counts destructions, to see that a replaced source is destroyed.
struct CCountedInput : CVirtualInput
{
    // Static, so the count can still be read after the object is gone; a test sets it to zero
    // before use.
    static int sDestroyed;
    using CVirtualInput::CVirtualInput;
    ~CCountedInput() override { ++sDestroyed; }
};
int CCountedInput::sDestroyed = 0;
}

TEST(PlayerInput, KeysBecomeControlFlags)
{
    CInputDeviceHub hub;
    // Created with new so that the test can delete it and see the instance pointer cleared.
    auto* input = new CPlayerInput("Input", nullptr, nullptr, &hub);
    EXPECT_EQ(CPlayerInput::GetInstance(), input);
    const struct
    {
        SDL_Scancode key;
        int flag; // -1: no flag
        // True when the flag stays set while the key is down, false when it lasts for a single
        // update.
        bool held;
    } cases[] = {
        {SDL_SCANCODE_LEFT, CONTROL_LEFT, true},          {SDL_SCANCODE_RIGHT, CONTROL_RIGHT, true},
        {SDL_SCANCODE_UP, CONTROL_ACCELERATE, true},      {SDL_SCANCODE_DOWN, CONTROL_BRAKE, true},
        {SDL_SCANCODE_SPACE, CONTROL_FIRE_PAINT, true},   {SDL_SCANCODE_Z, CONTROL_SQUIRT_PAINT, true},
        {SDL_SCANCODE_A, CONTROL_NEXT_NOZZLE, false},     {SDL_SCANCODE_Q, CONTROL_PREVIOUS_NOZZLE, false},
        {SDL_SCANCODE_PAUSE, CONTROL_PAUSE, false},       {SDL_SCANCODE_KP_EQUALS, CONTROL_UP_OPTION, true},
        {SDL_SCANCODE_MINUS, CONTROL_DOWN_OPTION, true},  {SDL_SCANCODE_F1, -1, false},
        {SDL_SCANCODE_ESCAPE, -1, false},                 {SDL_SCANCODE_RETURN, -1, true},
        {SDL_SCANCODE_5, -1, true},
    };
    for (const auto& c : cases)
    {
        const char* name = SDL_GetScancodeName(c.key);
        std::array<std::uint8_t, CONTROL_FLAG_COUNT> expected{};
        // For -1 the expected flags stay all zero: the key may reach the mapper but must not touch
        // any control.
        if (c.flag >= 0)
            expected[static_cast<size_t>(c.flag)] = 1;
        hub.Feed(Key(c.key, true));
        input->Update();
        EXPECT_EQ(Flags(*input), expected) << name << " pressed";
        input->Update();
        if (!c.held)
            expected = {};
        EXPECT_EQ(Flags(*input), expected) << name << " one frame later";
        hub.Feed(Key(c.key, false));
        input->Update();
        if (c.key != SDL_SCANCODE_PAUSE) // every pause event is a press
        {
            EXPECT_EQ(Flags(*input), (std::array<std::uint8_t, CONTROL_FLAG_COUNT>{})) << name << " released";
        }
        // Clears the press that the pause key's release causes, so that it does not leak into the
        // next case.
        input->Update();
    }
    delete input;
    EXPECT_EQ(CPlayerInput::GetInstance(), nullptr);
}

namespace
{
// Stands in for the console; the test switches the answer between updates through the open member.
struct CTypingConsole : CORE::IConsoleLinks
{
    bool open = false;
    bool TakesKeyboard() override { return open; }
};
}

// While the console takes the keyboard, typing a command (spaces, arrows)
// must not paint or steer the player's car.
TEST(PlayerInput, OpenConsoleKeepsTheKeyboardFromTheControls)
{
    CTypingConsole console;
    CORE::SEngineTable engines;
    engines.console = &console;
    // The installed table points to the local console, so it has to be replaced before this test
    // returns.
    CORE::InstallEngines(engines);
    CInputDeviceHub hub;
    CPlayerInput input("Input", nullptr, nullptr, &hub);
    const std::array<std::uint8_t, CONTROL_FLAG_COUNT> none{};

    console.open = true;
    hub.Feed(Key(SDL_SCANCODE_SPACE, true));
    hub.Feed(Key(SDL_SCANCODE_LEFT, true));
    // This update has to use up the typed keys without effect, or they would act once the console
    // closes.
    input.Update();
    EXPECT_EQ(Flags(input), none);

    console.open = false;
    input.Update();
    EXPECT_EQ(Flags(input), none) << "keys typed into the console act later";
    hub.Feed(Key(SDL_SCANCODE_SPACE, true));
    input.Update();
    EXPECT_EQ(input.mControls[CONTROL_FIRE_PAINT], 1);
    // An empty table takes the pointer to the console away before the console is destroyed.
    CORE::InstallEngines({});
}

TEST(InputEngine, SourcesAreRegisteredFoundAndReplaced)
{
    auto* engine = new CInputEngine();
    EXPECT_EQ(CInputEngine::Instance, engine);
    EXPECT_EQ(engine->mName, "Input Engine");
    ASSERT_NE(engine->Sources(), nullptr);
    EXPECT_EQ(engine->Sources()->mName, "Input Sources");
    EXPECT_EQ(engine->Sources()->mParent, engine);

    CInputDeviceHub hub;
    CInput* sources[] = {new CVirtualInput("AIInput"), new CVirtualInput("NetInput0000002A"),
                         new CPlayerInput("Input", nullptr, nullptr, &hub)};
    for (CInput* s : sources)
    {
        EXPECT_EQ(Flags(*s), (std::array<std::uint8_t, CONTROL_FLAG_COUNT>{})) << s->mName;
        EXPECT_EQ(s->mType, OBJECT_TYPE_NONE);
        EXPECT_TRUE(engine->AddSource(s));
        // Adding the same source twice is refused, so it cannot be linked in two places.
        EXPECT_FALSE(engine->AddSource(s)) << "already linked";
    }
    EXPECT_FALSE(engine->AddSource(nullptr));
    EXPECT_EQ(engine->FindSource("NetInput0000002A"), sources[1]);
    EXPECT_EQ(engine->FindSource("Input"), sources[2]);
    EXPECT_EQ(engine->FindSource("Nobody"), nullptr);
    // An object of another kind can sit among the sources, so a search must check the kind as well
    // as the name.
    engine->Sources()->LinkNewChildren(new CBaseObject("Plain"));
    EXPECT_EQ(engine->FindSource("Plain"), nullptr) << "not an input source";

    // Reset clears every flag; the engine's update reaches every source.
    sources[0]->mControls[CONTROL_ACCELERATE] = 1;
    sources[0]->mControls[15] = 1;
    sources[0]->Reset();
    EXPECT_EQ(Flags(*sources[0]), (std::array<std::uint8_t, CONTROL_FLAG_COUNT>{}));
    hub.Feed(Key(SDL_SCANCODE_UP, true));
    engine->Update();
    EXPECT_EQ(sources[2]->mControls[CONTROL_ACCELERATE], 1);

    CCountedInput::sDestroyed = 0;
    auto* counted = new CCountedInput("AIInput");
    // Replacing destroys the old source, so sources[0] must not be used from here on, nor
    // sources[2] once "Input" is replaced.
    ASSERT_TRUE(engine->ReplaceSource("AIInput", counted));
    // The first call put the counted source in, this one takes it out, which gives exactly one
    // destruction.
    ASSERT_TRUE(engine->ReplaceSource("AIInput", new CVirtualInput("AIInput")));
    EXPECT_EQ(CCountedInput::sDestroyed, 1) << "the replaced source is destroyed";
    EXPECT_NE(engine->FindSource("AIInput"), nullptr);
    ASSERT_TRUE(engine->ReplaceSource("Input", new CVirtualInput("Input")));
    // The cleared instance pointer shows that the player's input was destroyed, not merely
    // unlinked.
    EXPECT_EQ(CPlayerInput::GetInstance(), nullptr);

    delete engine;
    EXPECT_EQ(CInputEngine::Instance, nullptr);
}
