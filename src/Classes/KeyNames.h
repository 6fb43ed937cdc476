#pragma once

#include <cstdint>
#include <string>

namespace KV
{

// What a binding is called on screen (the HUD and the Puzzle tutorial show the player's own
// keys): a short readable name for a keyboard code (sf::Keyboard) or a gamepad button mask
// (XInput bits, as InputManager reads them).
class KeyNames
{
public:
    // "Backspace", "H", "Left", "F5" ...; an unknown code reads "Key " + number.
    static std::string Keyboard(int32_t code);
    // "A", "X", "LB", "Back", "D-pad Left" ...; 0 reads "None", an unknown mask "Pad " + number.
    static std::string Gamepad(int32_t code);
};

} // namespace KV
