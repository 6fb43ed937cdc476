// Keyboard and mouse edges, and the gamepad through SDL's virtual joystick (the same SDL game
// controller layer the game reads a real pad through).
#include "Classes/InputManager.h"
#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace KV;

namespace
{

sf::Event KeyEvent(sf::Event::EventType type, sf::Keyboard::Key key)
{
    sf::Event e;
    e.type = type;
    e.key.code = key;
    e.key.alt = e.key.control = e.key.shift = e.key.system = false;
    return e;
}

sf::Event MouseEvent(sf::Event::EventType type, sf::Mouse::Button button)
{
    sf::Event e;
    e.type = type;
    e.mouseButton.button = button;
    e.mouseButton.x = e.mouseButton.y = 0;
    return e;
}

sf::Event WheelEvent(int delta)
{
    sf::Event e;
    e.type = sf::Event::MouseWheelMoved;
    e.mouseWheel.delta = delta;
    e.mouseWheel.x = e.mouseWheel.y = 0;
    return e;
}

} // namespace

TEST(InputKeyboard, HeldKeyWithRepeatPressesOnceAndHitsEveryFrame)
{
    InputManager input;
    const auto frame = [&](std::initializer_list<sf::Event> events)
    {
        input.NewFrame();
        for (const sf::Event& e : events)
            input.HandleEvent(e);
    };
    frame({KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Left)});
    EXPECT_TRUE(input.KeyHit(sf::Keyboard::Left));
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::Left));
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::Left)); // consumed
    EXPECT_TRUE(input.KeyHeld(sf::Keyboard::Left));

    frame({}); // held, no repeat this frame
    EXPECT_FALSE(input.KeyHit(sf::Keyboard::Left));
    EXPECT_TRUE(input.KeyHeld(sf::Keyboard::Left));

    frame({KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Left)}); // key repeat
    EXPECT_TRUE(input.KeyHit(sf::Keyboard::Left));
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::Left));

    frame({KeyEvent(sf::Event::KeyReleased, sf::Keyboard::Left)});
    EXPECT_TRUE(input.KeyReleased(sf::Keyboard::Left));
    EXPECT_FALSE(input.KeyHeld(sf::Keyboard::Left));
    frame({});
    EXPECT_FALSE(input.KeyReleased(sf::Keyboard::Left));

    frame({KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Left)}); // a new physical press
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::Left));
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::Right));
}

TEST(InputKeyboard, PressUnseenUntilReleaseAndPressAgainIsStillOnePress)
{
    // A press nobody asked about stays pending until it is asked for or the key is released.
    InputManager input;
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::F12));
    input.NewFrame();
    input.NewFrame();
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::F12));
    input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::F12));
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::F12));
}

TEST(InputMouse, ButtonEdgesAndTheLastWheelEventOfAFrame)
{
    InputManager input;
    input.mPadActive = true;
    input.HandleEvent(WheelEvent(2));
    EXPECT_TRUE(input.mPadActive); // the wheel alone does not say which device is in use
    input.HandleEvent(WheelEvent(-1));
    EXPECT_EQ(input.mWheelDelta, -1);
    input.HandleEvent(MouseEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    EXPECT_FALSE(input.mPadActive);
    input.mPadActive = true;
    EXPECT_TRUE(input.MouseButtonPressed(sf::Mouse::Left));
    EXPECT_TRUE(input.mPadActive); // unlike KeyPressed, the mouse query leaves it alone
    EXPECT_FALSE(input.MouseButtonPressed(sf::Mouse::Left));
    input.HandleEvent(MouseEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left)); // no release yet
    EXPECT_FALSE(input.MouseButtonPressed(sf::Mouse::Left));
    input.HandleEvent(MouseEvent(sf::Event::MouseButtonReleased, sf::Mouse::Left));
    input.HandleEvent(MouseEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    EXPECT_TRUE(input.MouseButtonPressed(sf::Mouse::Left));
    input.NewFrame();
    EXPECT_EQ(input.mWheelDelta, 0);
}

TEST(InputStick, DeadZonesAndScale)
{
    struct Case
    {
        int16_t raw;
        int32_t zone;
        double expected;
    } cases[] = {
        {7848, InputManager::kLeftDeadZone, 0.0},    {-7848, InputManager::kLeftDeadZone, 0.0},
        {7849, InputManager::kLeftDeadZone, 0.2395}, {-7849, InputManager::kLeftDeadZone, -0.2395},
        {32767, InputManager::kLeftDeadZone, 1.0},   {-32768, InputManager::kLeftDeadZone, -1.00003},
        {8688, InputManager::kRightDeadZone, 0.0},   {8689, InputManager::kRightDeadZone, 0.2652},
        {7849, InputManager::kRightDeadZone, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(InputManager::ApplyDeadZone(c.raw, c.zone), c.expected, 1e-4)
            << c.raw << " zone " << c.zone;
}

TEST(InputNoPad, EveryPadQueryIsFalseAndNothingChanges)
{
    InputManager input;
    EXPECT_FALSE(input.mPadActive);
    input.mBindingLookup = [](const std::string&) { return 0x1000; };
    input.mPadButtons = 0x1000; // even a stale state must not report without a pad
    input.mLX = 1.0;
    input.mLeftTriggerLatched = false;
    input.Update();
    EXPECT_EQ(input.mPadButtons, 0x1000);
    EXPECT_FALSE(input.PadButtonPressed(0x1000));
    EXPECT_FALSE(input.PadAxisPressed(InputManager::kLeftStickRight));
    EXPECT_FALSE(input.PadTriggerPressed(InputManager::kLeftTrigger));
    EXPECT_FALSE(input.PadBindingPressed("gamepad_drop"));
    EXPECT_EQ(input.mLatchLX, 0);
    input.Vibrate(1.0, 1.0); // ignored, must not crash
    EXPECT_FALSE(input.mPadActive);
}

// ---------------------------------------------------------------------------------------------
// Gamepad cases on a virtual SDL game controller.

namespace
{

struct Rumble
{
    int calls = 0;
    Uint16 low = 0;
    Uint16 high = 0;
};
Rumble gRumble;

int SDLCALL RecordRumble(void*, Uint16 low, Uint16 high)
{
    ++gRumble.calls;
    gRumble.low = low;
    gRumble.high = high;
    return 0;
}

struct VirtualPad : ::testing::Test
{
    int mDevice = -1;
    SDL_Joystick* mJoystick = nullptr;

    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Tilvan test pad";
        desc.Rumble = &RecordRumble;
        mDevice = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(mDevice, 0) << SDL_GetError();
        mJoystick = SDL_JoystickOpen(mDevice);
        ASSERT_NE(mJoystick, nullptr) << SDL_GetError();
        gRumble = Rumble();
        // Triggers at rest: a raw trigger axis of 0 would read half pulled.
        Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    void TearDown() override
    {
        Gamepad::Shutdown();
        if (mJoystick)
            SDL_JoystickClose(mJoystick);
        if (mDevice >= 0)
            SDL_JoystickDetachVirtual(mDevice);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(mJoystick, axis, value);
    }
    void Button(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(mJoystick, button, down ? 1 : 0);
    }
    // One frame as the main loop runs it: frame start, then the poll.
    static void Frame(InputManager& input)
    {
        input.NewFrame();
        input.Update();
    }
};

} // namespace

TEST_F(VirtualPad, StateMapsToXInputLayout)
{
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Button(SDL_CONTROLLER_BUTTON_BACK, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // SDL: up is negative
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 20000);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    GamepadState state;
    ASSERT_TRUE(Gamepad::GetState(0, &state));
    EXPECT_EQ(state.mButtons, Gamepad::kA | Gamepad::kDpadLeft | Gamepad::kBack);
    EXPECT_EQ(state.mThumbLY, 32767); // XInput: up is positive
    EXPECT_EQ(state.mThumbRX, 20000);
    EXPECT_EQ(state.mLeftTrigger, 0);
    EXPECT_EQ(state.mRightTrigger, 255);
    EXPECT_FALSE(Gamepad::GetState(1, &state)); // only user index 0 exists
}

TEST_F(VirtualPad, ConnectedPadMakesThePadActiveAndKeysHandItBack)
{
    InputManager input;
    EXPECT_TRUE(input.mPadActive);
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::A));
    EXPECT_FALSE(input.mPadActive);
    Frame(input);
    EXPECT_FALSE(input.mPadActive);        // a resting pad does not claim the player
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 7000); // inside the dead zone
    Frame(input);
    EXPECT_FALSE(input.mPadActive);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 7849);
    Frame(input);
    EXPECT_TRUE(input.mPadActive);
    EXPECT_NEAR(input.mLX, 0.2395, 1e-4);
    input.HandleEvent(MouseEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    EXPECT_FALSE(input.mPadActive);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Button(SDL_CONTROLLER_BUTTON_B, true);
    Frame(input);
    EXPECT_TRUE(input.mPadActive);
}

TEST_F(VirtualPad, ButtonEdgeReportsOncePerPressAndOncePerFrame)
{
    InputManager input;
    Frame(input);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(input);
    EXPECT_TRUE(input.PadButtonPressed(Gamepad::kA));
    EXPECT_FALSE(input.PadButtonPressed(Gamepad::kA)); // second query of the same frame
    Frame(input);
    EXPECT_FALSE(input.PadButtonPressed(Gamepad::kA)); // still held
    Button(SDL_CONTROLLER_BUTTON_A, false);
    Frame(input);
    EXPECT_FALSE(input.PadButtonPressed(Gamepad::kA));
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(input);
    EXPECT_TRUE(input.PadButtonPressed(Gamepad::kA));
    EXPECT_FALSE(input.PadButtonPressed(0)); // an unbound action
}

TEST_F(VirtualPad, CombinedMaskWithOneButtonAlreadyHeldReportsOnce)
{
    // B held, then A joins: the chord A+B is new once, and must not report again in the same
    // frame (flipping the seen bits instead of setting them would make it report twice).
    InputManager input;
    Button(SDL_CONTROLLER_BUTTON_B, true);
    Frame(input);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(input);
    const uint32_t chord = Gamepad::kA | Gamepad::kB;
    EXPECT_TRUE(input.PadButtonPressed(chord));
    EXPECT_FALSE(input.PadButtonPressed(chord));
    EXPECT_FALSE(input.PadButtonPressed(chord));
}

TEST_F(VirtualPad, StickReportsOncePerPushAndBothDirectionsShareTheLatch)
{
    InputManager input;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame(input);
    EXPECT_DOUBLE_EQ(input.mLX, 1.0);
    EXPECT_TRUE(input.PadAxisPressed(InputManager::kLeftStickRight));
    EXPECT_FALSE(input.PadAxisPressed(InputManager::kLeftStickRight));
    Frame(input);
    EXPECT_FALSE(input.PadAxisPressed(InputManager::kLeftStickRight)); // held
    // Straight across to the left without an Update seeing it below 0.45: no report.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame(input);
    EXPECT_FALSE(input.PadAxisPressed(InputManager::kLeftStickLeft));
    // Resting re-arms the axis.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frame(input);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame(input);
    EXPECT_TRUE(input.PadAxisPressed(InputManager::kLeftStickLeft));
    EXPECT_EQ(input.mLatchLX, -1);
}

TEST_F(VirtualPad, EachStickDirectionCodeReadsItsAxis)
{
    struct Case
    {
        SDL_GameControllerAxis axis;
        Sint16 sdlValue;
        uint32_t code;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, -30000, InputManager::kLeftStickUp},
        {SDL_CONTROLLER_AXIS_LEFTX, 30000, InputManager::kLeftStickRight},
        {SDL_CONTROLLER_AXIS_LEFTY, 30000, InputManager::kLeftStickDown},
        {SDL_CONTROLLER_AXIS_LEFTX, -30000, InputManager::kLeftStickLeft},
        {SDL_CONTROLLER_AXIS_RIGHTY, -30000, InputManager::kRightStickUp},
        {SDL_CONTROLLER_AXIS_RIGHTX, 30000, InputManager::kRightStickRight},
        {SDL_CONTROLLER_AXIS_RIGHTY, 30000, InputManager::kRightStickDown},
        {SDL_CONTROLLER_AXIS_RIGHTX, -30000, InputManager::kRightStickLeft},
    };
    for (const Case& c : cases)
    {
        InputManager input;
        Axis(c.axis, c.sdlValue);
        Frame(input);
        for (uint32_t code = InputManager::kLeftStickUp; code <= InputManager::kRightStickLeft; ++code)
        {
            const bool fired = code != c.code && input.PadAxisPressed(code);
            EXPECT_FALSE(fired) << std::hex << c.code << " fired " << code;
        }
        EXPECT_TRUE(input.PadAxisPressed(c.code)) << std::hex << c.code;
        Axis(c.axis, 0);
    }
}

TEST_F(VirtualPad, TriggerLatchesUntilReleasedBelowThreshold)
{
    InputManager input;
    // 170 of 255 is the threshold: SDL's 0..32767 maps onto 0..255.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Frame(input);
    EXPECT_TRUE(input.PadTriggerPressed(InputManager::kLeftTrigger));
    EXPECT_FALSE(input.PadTriggerPressed(InputManager::kLeftTrigger));
    EXPECT_FALSE(input.PadTriggerPressed(InputManager::kRightTrigger));
    Frame(input);
    EXPECT_FALSE(input.PadTriggerPressed(InputManager::kLeftTrigger));
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0); // about half: below 170, re-arms
    Frame(input);
    EXPECT_FALSE(input.PadTriggerPressed(InputManager::kLeftTrigger));
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Frame(input);
    EXPECT_TRUE(input.PadTriggerPressed(InputManager::kLeftTrigger));
}

TEST_F(VirtualPad, BindingNamesDispatchByCodeRange)
{
    InputManager input;
    const std::map<std::string, int32_t> bindings = {
        {"gamepad_pri_left", 0x10023}, {"gamepad_swap", 0x10031}, {"gamepad_drop", 0x1000}};
    input.mBindingLookup = [&](const std::string& name)
    {
        const auto it = bindings.find(name);
        return it == bindings.end() ? 0 : it->second;
    };
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(input);
    EXPECT_FALSE(input.PadBindingPressed(""));
    EXPECT_FALSE(input.PadBindingPressed("gamepad_unbound"));
    EXPECT_TRUE(input.PadBindingPressed("gamepad_pri_left"));
    EXPECT_TRUE(input.PadBindingPressed("gamepad_swap"));
    EXPECT_TRUE(input.PadBindingPressed("gamepad_drop"));
    EXPECT_FALSE(input.PadBindingPressed("gamepad_pri_left"));
    EXPECT_FALSE(input.PadBindingPressed("gamepad_swap"));
    EXPECT_FALSE(input.PadBindingPressed("gamepad_drop"));
}

TEST_F(VirtualPad, VibrationOnlyForTheActivePadAndStoppedWhenTheKeyboardTakesOver)
{
    InputManager input;
    ASSERT_TRUE(input.mPadActive);
    input.Vibrate(0.5, 1.0);
    EXPECT_EQ(gRumble.calls, 1);
    EXPECT_EQ(gRumble.low, 32767);
    EXPECT_EQ(gRumble.high, 65535);

    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Space));
    input.Vibrate(1.0, 1.0); // the player is on the keyboard: not started
    EXPECT_EQ(gRumble.calls, 1);
    Frame(input); // and the running motors are stopped
    EXPECT_EQ(gRumble.calls, 2);
    EXPECT_EQ(gRumble.low, 0);
    EXPECT_EQ(gRumble.high, 0);
    Frame(input); // already stopped: no request every frame
    EXPECT_EQ(gRumble.calls, 2);
}

TEST_F(VirtualPad, UnpluggedPadReadsAsNoPadAndAPadPluggedInLaterIsFound)
{
    InputManager input;
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame(input);
    SDL_JoystickClose(mJoystick);
    mJoystick = nullptr;
    SDL_JoystickDetachVirtual(mDevice);
    mDevice = -1;
    EXPECT_FALSE(input.PadButtonPressed(Gamepad::kA));

    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    mDevice = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(mDevice, 0);
    mJoystick = SDL_JoystickOpen(mDevice);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    Button(SDL_CONTROLLER_BUTTON_Y, true);
    Frame(input);
    EXPECT_TRUE(input.PadButtonPressed(Gamepad::kY));
}

TEST(InputKeyboard, TapWithinOneFrameStillCountsOnceAndOnlyInThatFrame)
{
    // Press and release in the same frame (a quick tap, or a frame that stalled): the press
    // must not be lost, nor linger into later frames.
    InputManager input;
    input.NewFrame();
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::F12));
    input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::F12));
    input.HandleEvent(MouseEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    input.HandleEvent(MouseEvent(sf::Event::MouseButtonReleased, sf::Mouse::Left));
    EXPECT_FALSE(input.KeyHeld(sf::Keyboard::F12));
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::F12));
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::F12));
    EXPECT_TRUE(input.MouseButtonPressed(sf::Mouse::Left));
    EXPECT_FALSE(input.MouseButtonPressed(sf::Mouse::Left));

    // Two taps in one frame are two presses.
    input.NewFrame();
    for (int i = 0; i < 2; ++i)
    {
        input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Space));
        input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::Space));
    }
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Space));
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::Space));
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::Space));
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::Space));

    // A tap nobody asked for is gone in the next frame; a consumed press leaves no tap.
    input.NewFrame();
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::A));
    input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::A));
    input.NewFrame();
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::A));
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::B));
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::B));
    input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::B));
    EXPECT_FALSE(input.KeyPressed(sf::Keyboard::B));
}

TEST_F(VirtualPad, BindingsComeFromTheGameModelByDefault)
{
    // The player's own bindings file: drop moved to B, swap on the left trigger.
    test::ScratchDir dir;
    test::WriteFile("bindings.cfg", "gamepad_drop=8192\ngamepad_swap=65584\n");
    Core core(0, nullptr);
    core.Adopt(std::make_unique<GameCore>());
    core.GetGameCore()->Init(&core);
    InputManager input(&core);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame(input);
    EXPECT_FALSE(input.PadBindingPressed("gamepad_drop"));
    EXPECT_FALSE(input.PadBindingPressed("gamepad_swap"));
    Button(SDL_CONTROLLER_BUTTON_B, true);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Frame(input);
    EXPECT_TRUE(input.PadBindingPressed("gamepad_drop"));
    EXPECT_TRUE(input.PadBindingPressed("gamepad_swap"));
    // Untouched names keep their defaults: the D-pad right is the alternative "right".
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Frame(input);
    EXPECT_TRUE(input.PadBindingPressed("gamepad_alt_right"));
}

// What the selector's key repeat and the Controls page ask: whether a bound control is held
// (no edge, however often asked) and which control went down first (taken once).
TEST_F(VirtualPad, HeldBindingsAndTheFirstNewControlForRebinding)
{
    InputManager input;
    const std::map<std::string, int32_t> bindings = {
        {"gamepad_pri_left", 0x10023}, {"gamepad_alt_left", 0x0004}, {"gamepad_swap", 0x10031}};
    input.mBindingLookup = [&](const std::string& name)
    {
        const auto it = bindings.find(name);
        return it == bindings.end() ? 0 : it->second;
    };
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(input);
        input.PadBindingPressed("gamepad_pri_left"); // taking the press leaves the hold alone
        EXPECT_TRUE(input.PadBindingHeld("gamepad_pri_left")) << frame;
        EXPECT_TRUE(input.PadBindingHeld("gamepad_alt_left")) << frame;
        EXPECT_TRUE(input.PadBindingHeld("gamepad_swap")) << frame;
        EXPECT_FALSE(input.PadBindingHeld("gamepad_unbound"));
    }
    // The stick only just past the threshold the other way: not held left any more.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 16000);
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    Frame(input);
    EXPECT_FALSE(input.PadBindingHeld("gamepad_pri_left"));
    EXPECT_FALSE(input.PadBindingHeld("gamepad_alt_left"));
    EXPECT_FALSE(input.PadBindingHeld("gamepad_swap"));
    EXPECT_TRUE(input.PadCodeHeld(InputManager::kLeftStickRight));

    // Rebinding: a button, then a trigger, each reported once; nothing new reads 0.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frame(input);
    EXPECT_EQ(input.AnyPadPressed(), 0u);
    Button(SDL_CONTROLLER_BUTTON_Y, true);
    Frame(input);
    EXPECT_EQ(input.AnyPadPressed(), static_cast<uint32_t>(Gamepad::kY));
    EXPECT_EQ(input.AnyPadPressed(), 0u);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Frame(input);
    EXPECT_EQ(input.AnyPadPressed(), static_cast<uint32_t>(InputManager::kLeftTrigger));
    Frame(input);
    EXPECT_EQ(input.AnyPadPressed(), 0u);
}

TEST(InputKeyboard, AnyKeyPressedTakesEachPressOnceAndLeavesTheExceptedKey)
{
    InputManager input;
    input.NewFrame();
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::F12));
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Unknown));
    EXPECT_EQ(input.AnyKeyPressed(sf::Keyboard::F12), -1);
    // A tap pressed and let go within the frame counts too.
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::S));
    input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::S));
    EXPECT_EQ(input.AnyKeyPressed(sf::Keyboard::F12), sf::Keyboard::S);
    EXPECT_EQ(input.AnyKeyPressed(sf::Keyboard::F12), -1);
    // F12 stayed for its own reader.
    EXPECT_TRUE(input.KeyPressed(sf::Keyboard::F12));
}

// A release of a long-held key that the keyboard still reports down is an X key repeat's whose
// press the window layer did not pair with it: the hold goes on and no new press is armed. A
// short hold, or a key that is really up, is let go as before.
TEST(InputKeyboard, RepeatReleaseOfAHeldKeyIsIgnoredOnlyAfterALongHoldWithTheKeyStillDown)
{
    struct Case
    {
        double held;
        bool stillDown;
        bool released;
    };
    const Case cases[] = {
        {0.6, true, false}, // a repeat's release: ignored
        {0.6, false, true}, // the key really went up
        {0.1, true, true},  // a quick tap and a quick second press: both count
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "held " << c.held << " s, still down " << c.stillDown);
        double now = 10.0;
        int asked = 0;
        InputManager input;
        input.mClock = [&] { return now; };
        input.mKeyStillDown = [&](int32_t code)
        {
            ++asked;
            EXPECT_EQ(code, sf::Keyboard::F12);
            return c.stillDown;
        };
        input.NewFrame();
        input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::F12));
        EXPECT_TRUE(input.KeyPressed(sf::Keyboard::F12));

        now += c.held;
        input.NewFrame();
        input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::F12));
        EXPECT_EQ(input.KeyReleased(sf::Keyboard::F12), c.released);
        EXPECT_EQ(input.KeyHeld(sf::Keyboard::F12), !c.released);
        EXPECT_EQ(asked, c.held >= InputManager::kRepeatSuspectAfter ? 1 : 0);

        // The repeat's press comes a frame later: a new press only after a real release.
        now += 0.016;
        input.NewFrame();
        input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::F12));
        EXPECT_EQ(input.KeyPressed(sf::Keyboard::F12), c.released);
        EXPECT_TRUE(input.KeyHeld(sf::Keyboard::F12));
    }

    // The hold is timed from its first press, not from the repeats' presses. A release taken
    // for a repeat's whose press never comes lets the key go once the keyboard says it is up.
    double now = 0.0;
    bool down = true;
    InputManager input;
    input.mClock = [&] { return now; };
    input.mKeyStillDown = [&](int32_t) { return down; };
    input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Left));
    for (int i = 0; i < 20; ++i)
    {
        now += 0.04;
        input.HandleEvent(KeyEvent(sf::Event::KeyPressed, sf::Keyboard::Left));
    }
    input.HandleEvent(KeyEvent(sf::Event::KeyReleased, sf::Keyboard::Left));
    input.Update();
    EXPECT_TRUE(input.KeyHeld(sf::Keyboard::Left));
    down = false;
    input.NewFrame();
    input.Update();
    EXPECT_FALSE(input.KeyHeld(sf::Keyboard::Left));
    EXPECT_TRUE(input.KeyReleased(sf::Keyboard::Left));
    input.NewFrame();
    input.Update();
    EXPECT_FALSE(input.KeyReleased(sf::Keyboard::Left));
}
