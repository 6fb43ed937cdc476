#pragma once

#include <cstdint>

namespace KV
{

// The state of one gamepad in the shape the game's input code expects (XInput's layout):
// button mask with XInput bit values, triggers 0..255, stick axes -32768..32767 with Y up
// positive.
struct GamepadState
{
    uint32_t mPacketNumber = 0;
    uint16_t mButtons = 0;
    uint8_t mLeftTrigger = 0;
    uint8_t mRightTrigger = 0;
    int16_t mThumbLX = 0;
    int16_t mThumbLY = 0;
    int16_t mThumbRX = 0;
    int16_t mThumbRY = 0;
};

// Our stand-in for XInput's XInputGetState / XInputSetState, backed by SDL2's game controller
// API (its mapping database makes any known pad look like an Xbox pad). User index 0 is the
// first game controller SDL lists. Pads plugged in later are found on the next query.
class Gamepad
{
public:
    // XInput button bits.
    static constexpr uint16_t kDpadUp = 0x0001;
    static constexpr uint16_t kDpadDown = 0x0002;
    static constexpr uint16_t kDpadLeft = 0x0004;
    static constexpr uint16_t kDpadRight = 0x0008;
    static constexpr uint16_t kStart = 0x0010;
    static constexpr uint16_t kBack = 0x0020;
    static constexpr uint16_t kLeftThumb = 0x0040;
    static constexpr uint16_t kRightThumb = 0x0080;
    static constexpr uint16_t kLeftShoulder = 0x0100;
    static constexpr uint16_t kRightShoulder = 0x0200;
    static constexpr uint16_t kA = 0x1000;
    static constexpr uint16_t kB = 0x2000;
    static constexpr uint16_t kX = 0x4000;
    static constexpr uint16_t kY = 0x8000;

    // Fills the state of pad `userIndex`; false (state untouched) when no such pad is connected.
    static bool GetState(uint32_t userIndex, GamepadState* state);
    // Sets the two motor speeds (left low-frequency, right high-frequency); false without a pad.
    static bool SetVibration(uint32_t userIndex, uint16_t leftMotor, uint16_t rightMotor);
    // Closes the pads and SDL's game controller subsystem (tests; the game leaves it to exit).
    static void Shutdown();
};

} // namespace KV
