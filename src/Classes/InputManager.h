#pragma once

#include "Platform/Gamepad.h"

#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace KV
{

class Core;

// Keyboard, mouse and the first gamepad, turned into the questions screens ask: was a key or
// button pressed (once per physical press), is it held, did an event arrive this frame, did a
// stick, trigger or pad button go down, and which device the player used last. The main loop
// feeds it once per frame: NewFrame, every window event while the window has focus, Update.
class InputManager
{
public:
    // Stick directions and triggers, as used by the key bindings.
    static constexpr uint32_t kLeftStickUp = 0x10020;
    static constexpr uint32_t kLeftStickRight = 0x10021;
    static constexpr uint32_t kLeftStickDown = 0x10022;
    static constexpr uint32_t kLeftStickLeft = 0x10023;
    static constexpr uint32_t kRightStickUp = 0x10024;
    static constexpr uint32_t kRightStickRight = 0x10025;
    static constexpr uint32_t kRightStickDown = 0x10026;
    static constexpr uint32_t kRightStickLeft = 0x10027;
    static constexpr uint32_t kLeftTrigger = 0x10030;
    static constexpr uint32_t kRightTrigger = 0x10031;
    // Raw stick values below these read as 0 (left and right stick).
    static constexpr int32_t kLeftDeadZone = 7849;
    static constexpr int32_t kRightDeadZone = 8689;
    // A stick counts as pushed from here on; a trigger as pulled from kTriggerThreshold on.
    static constexpr double kAxisThreshold = 0.45;
    static constexpr int32_t kTriggerThreshold = 170;

    // The gamepad record: XInput's state followed by the user index.
    struct PadState
    {
        GamepadState mState;
        uint32_t mUserIndex = 0;
    };

    explicit InputManager(Core* ptrCore = nullptr);
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Main loop.
    void NewFrame();
    void HandleEvent(const sf::Event& event);
    void Update();

    // Screens. Key codes are sf::Keyboard codes, buttons sf::Mouse codes.
    bool KeyPressed(int32_t key);
    bool KeyHeld(int32_t key) const;
    bool KeyHit(int32_t key) const;
    bool KeyReleased(int32_t key) const;
    bool MouseButtonPressed(int32_t button);
    bool PadAxisPressed(uint32_t code);
    bool PadTriggerPressed(uint32_t code);
    bool PadButtonPressed(uint32_t mask);
    bool PadBindingPressed(const std::string& name);
    // Whether the bound button, stick direction or trigger is down now (for key repeat): no
    // edge, nothing consumed.
    bool PadBindingHeld(const std::string& name);
    bool PadCodeHeld(uint32_t code) const;
    // For binding a new key: the first key pressed and not yet taken (consumed), or -1. The key
    // `except` is left for whoever else reads it.
    int32_t AnyKeyPressed(int32_t except = -1);
    // The same for the gamepad: a button mask of one button, a stick direction or a trigger
    // code (consumed), or 0 when nothing new went down.
    uint32_t AnyPadPressed();
    void Vibrate(double left, double right);

    Core* mCore;
    std::map<int32_t, bool> mKeysDown;
    std::map<int32_t, bool> mKeysHit;
    std::map<int32_t, bool> mKeysReleased;
    std::map<int32_t, bool> mMouseDown;
    int32_t mWheelDelta;
    std::unique_ptr<PadState> mPadState;
    uint16_t mPadPrevButtons;
    uint16_t mPadButtons;
    bool mLeftTriggerLatched;
    bool mRightTriggerLatched;
    int32_t mLatchLX;
    int32_t mLatchLY;
    int32_t mLatchRX;
    int32_t mLatchRY;
    double mLX;
    double mLY;
    double mRX;
    double mRY;
    bool mPadActive;
    // Presses released again before anyone asked for them (a quick tap whose press and release
    // arrive in the same frame, or a frame that stalled). They still count once, until the end
    // of the frame in which the key or button went up.
    std::map<int32_t, bool> mKeysTapped;
    std::map<int32_t, bool> mMouseTapped;

    // An X server that repeats a held key sends a release and a press for every repeat, and the
    // window layer drops the pair only when it finds the press among the events it has already
    // fetched; on a busy machine the press can come a batch later, and the held key then reads
    // as let go and pressed anew (a second screenshot from one held F12). So the release of a
    // key held at least kRepeatSuspectAfter seconds (repeats start no sooner on any usual
    // setting) is checked against the keyboard itself, and ignored while the key is still
    // down. Quick taps are never asked about: their releases count as they come.
    static constexpr double kRepeatSuspectAfter = 0.5;
    // Seconds on a steady clock, and whether a key is physically down now. Tests put their own
    // here; unset, the steady clock and SFML's keyboard state are used.
    std::function<double()> mClock;
    std::function<bool(int32_t)> mKeyStillDown;
    // When each held key went down (mClock's seconds).
    std::map<int32_t, double> mKeyDownSince;
    // Keys whose last release was taken for a repeat's and whose next press has not come.
    std::set<int32_t> mRepeatReleases;

    // Where PadBindingPressed looks binding names up. Unset, it asks the game model's key
    // bindings (GameCore::GetBinding); tests and tools may put their own table here.
    std::function<int32_t(const std::string&)> mBindingLookup;

    // Stick value after the dead zone: 0 inside it, else raw / 32767 (at most 1).
    static double ApplyDeadZone(int16_t raw, int32_t deadZone);

private:
    // Reads the pad into mPadState; false when no pad is connected at user index 0.
    bool ReadPad();
    double Now() const;
    bool KeyStillDown(int32_t code) const;
    // The key went up: the hold ends and KeyReleased answers for this frame.
    void ReleaseKey(int32_t code);
    // Whether this release is an X key repeat's (see kRepeatSuspectAfter).
    bool IsRepeatRelease(int32_t code) const;
    // A release ends the hold; a press nobody took yet becomes a tap.
    static void Release(std::map<int32_t, bool>& down, std::map<int32_t, bool>& tapped, int32_t code);
    // Takes an unreported press of a held or tapped key or button.
    static bool TakePress(std::map<int32_t, bool>& down, std::map<int32_t, bool>& tapped, int32_t code);
    int32_t LookUpBinding(const std::string& name) const;
    // Whether the motors were last set to something other than 0, so that the keyboard player
    // does not cost a stop request to the pad every frame.
    bool mMotorsRunning;
};

} // namespace KV
