#pragma once

#include <cstdint>
#include <string>

namespace KV
{

// What a binding is called on screen: the Controls page, the tutorials and the HUD show the
// player's own keys and buttons, so they need a short readable name for any code that can end up
// in bindings.cfg (sf::Keyboard codes for the keyboard; XInput button masks, stick directions
// and triggers for the gamepad, as InputManager reads them).
class KeyNames
{
public:
    // "Left", "Space", "H", "F5", "Num 7", "L Shift" ...; an unknown code reads "Key " + number.
    static std::string Keyboard(int32_t code);
    // "A", "LB", "Back", "D-pad Left", "L Stick Left", "RT" ...; several buttons pressed together
    // are joined with "+"; 0 (nothing bound) reads "None", anything else unknown "Pad " + number.
    static std::string Gamepad(int32_t code);
    // Whether the code is one of the four coloured face buttons (drawn as a round button rather
    // than as a label).
    static bool IsFaceButton(int32_t code);
};

} // namespace KV
