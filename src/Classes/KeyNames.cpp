/*
 * Turns a key or pad code into the short text a player reads. Keyboard first tries the runs of
 * codes whose text can be computed from an offset, then a table of single keys; Gamepad is a table
 * alone. Neither keeps state, and a code that matches nothing still gives a text with its number
 * in it.
 */
#include "Classes/KeyNames.h"

#include <SFML/Window/Keyboard.hpp>

namespace KV
{

std::string KeyNames::Keyboard(int32_t code)
{
    // The range tests rely on SFML numbering the keys of a run consecutively, so the offset from
    // the first key gives the letter or digit.
    if (code >= sf::Keyboard::A && code <= sf::Keyboard::Z)
        return std::string(1, static_cast<char>('A' + (code - sf::Keyboard::A)));
    if (code >= sf::Keyboard::Num0 && code <= sf::Keyboard::Num9)
        return std::string(1, static_cast<char>('0' + (code - sf::Keyboard::Num0)));
    // The offset counts from 0 but the key names from 1: F5 lies 4 past F1, hence the + 1.
    if (code >= sf::Keyboard::F1 && code <= sf::Keyboard::F15)
        return "F" + std::to_string(code - sf::Keyboard::F1 + 1);
    if (code >= sf::Keyboard::Numpad0 && code <= sf::Keyboard::Numpad9)
        return "Num " + std::to_string(code - sf::Keyboard::Numpad0);
    switch (code)
    {
    case sf::Keyboard::Escape:
        return "Esc";
    case sf::Keyboard::LControl:
        return "L Ctrl";
    case sf::Keyboard::LShift:
        return "L Shift";
    case sf::Keyboard::LAlt:
        return "L Alt";
    case sf::Keyboard::RControl:
        return "R Ctrl";
    case sf::Keyboard::RShift:
        return "R Shift";
    case sf::Keyboard::RAlt:
        return "R Alt";
    case sf::Keyboard::Space:
        return "Space";
    case sf::Keyboard::Enter:
        return "Enter";
    case sf::Keyboard::Backspace:
        return "Backspace";
    case sf::Keyboard::Tab:
        return "Tab";
    case sf::Keyboard::PageUp:
        return "Page Up";
    case sf::Keyboard::PageDown:
        return "Page Down";
    case sf::Keyboard::End:
        return "End";
    case sf::Keyboard::Home:
        return "Home";
    case sf::Keyboard::Insert:
        return "Insert";
    case sf::Keyboard::Delete:
        return "Delete";
    case sf::Keyboard::Left:
        return "Left";
    case sf::Keyboard::Right:
        return "Right";
    case sf::Keyboard::Up:
        return "Up";
    case sf::Keyboard::Down:
        return "Down";
    default:
        // SFML's Unknown, -1, also ends here and reads "Key -1".
        return "Key " + std::to_string(code);
    }
}

std::string KeyNames::Gamepad(int32_t code)
{
    // Cases match the whole value, not single bits: a mask of two buttons such as 0x0003 reads
    // "Pad 3", and InputManager's stick code 0x10020 reads "Pad 65568".
    switch (code)
    {
    case 0:
        return "None";
    case 0x0001:
        return "D-pad Up";
    case 0x0002:
        return "D-pad Down";
    case 0x0004:
        return "D-pad Left";
    case 0x0008:
        return "D-pad Right";
    case 0x0010:
        return "Start";
    case 0x0020:
        return "Back";
    case 0x0040:
        return "L Stick";
    case 0x0080:
        return "R Stick";
    case 0x0100:
        return "LB";
    case 0x0200:
        return "RB";
    case 0x1000:
        return "A";
    case 0x2000:
        return "B";
    case 0x4000:
        return "X";
    case 0x8000:
        return "Y";
    default:
        return "Pad " + std::to_string(code);
    }
}

} // namespace KV
