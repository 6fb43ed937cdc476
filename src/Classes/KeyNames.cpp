#include "Classes/KeyNames.h"

#include "Classes/InputManager.h"
#include "Platform/Gamepad.h"

#include <SFML/Window/Keyboard.hpp>

namespace KV
{

std::string KeyNames::Keyboard(int32_t code)
{
    using K = sf::Keyboard;
    if (code >= K::A && code <= K::Z)
        return std::string(1, static_cast<char>('A' + (code - K::A)));
    if (code >= K::Num0 && code <= K::Num9)
        return std::string(1, static_cast<char>('0' + (code - K::Num0)));
    if (code >= K::Numpad0 && code <= K::Numpad9)
        return "Num " + std::to_string(code - K::Numpad0);
    if (code >= K::F1 && code <= K::F15)
        return "F" + std::to_string(code - K::F1 + 1);
    switch (code)
    {
    case K::Escape:
        return "Esc";
    case K::LControl:
        return "L Ctrl";
    case K::LShift:
        return "L Shift";
    case K::LAlt:
        return "L Alt";
    case K::LSystem:
        return "L Super";
    case K::RControl:
        return "R Ctrl";
    case K::RShift:
        return "R Shift";
    case K::RAlt:
        return "R Alt";
    case K::RSystem:
        return "R Super";
    case K::Menu:
        return "Menu";
    case K::LBracket:
        return "[";
    case K::RBracket:
        return "]";
    case K::Semicolon:
        return ";";
    case K::Comma:
        return ",";
    case K::Period:
        return ".";
    case K::Quote:
        return "'";
    case K::Slash:
        return "/";
    case K::Backslash:
        return "\\";
    case K::Tilde:
        return "`";
    case K::Equal:
        return "=";
    case K::Hyphen:
        return "-";
    case K::Space:
        return "Space";
    case K::Enter:
        return "Enter";
    case K::Backspace:
        return "Backspace";
    case K::Tab:
        return "Tab";
    case K::PageUp:
        return "Page Up";
    case K::PageDown:
        return "Page Down";
    case K::End:
        return "End";
    case K::Home:
        return "Home";
    case K::Insert:
        return "Insert";
    case K::Delete:
        return "Delete";
    case K::Add:
        return "Num +";
    case K::Subtract:
        return "Num -";
    case K::Multiply:
        return "Num *";
    case K::Divide:
        return "Num /";
    case K::Left:
        return "Left";
    case K::Right:
        return "Right";
    case K::Up:
        return "Up";
    case K::Down:
        return "Down";
    case K::Pause:
        return "Pause";
    default:
        return "Key " + std::to_string(code);
    }
}

std::string KeyNames::Gamepad(int32_t code)
{
    switch (static_cast<uint32_t>(code))
    {
    case 0:
        return "None";
    case InputManager::kLeftStickUp:
        return "L Stick Up";
    case InputManager::kLeftStickRight:
        return "L Stick Right";
    case InputManager::kLeftStickDown:
        return "L Stick Down";
    case InputManager::kLeftStickLeft:
        return "L Stick Left";
    case InputManager::kRightStickUp:
        return "R Stick Up";
    case InputManager::kRightStickRight:
        return "R Stick Right";
    case InputManager::kRightStickDown:
        return "R Stick Down";
    case InputManager::kRightStickLeft:
        return "R Stick Left";
    case InputManager::kLeftTrigger:
        return "LT";
    case InputManager::kRightTrigger:
        return "RT";
    default:
        break;
    }
    if (code < 0 || code > 0xFFFF)
        return "Pad " + std::to_string(code);
    // A button mask: every bit it holds, in XInput's bit order.
    static const struct
    {
        uint16_t mBit;
        const char* mName;
    } buttons[] = {{KV::Gamepad::kDpadUp, "D-pad Up"},
                   {KV::Gamepad::kDpadDown, "D-pad Down"},
                   {KV::Gamepad::kDpadLeft, "D-pad Left"},
                   {KV::Gamepad::kDpadRight, "D-pad Right"},
                   {KV::Gamepad::kStart, "Start"},
                   {KV::Gamepad::kBack, "Back"},
                   {KV::Gamepad::kLeftThumb, "L Stick Press"},
                   {KV::Gamepad::kRightThumb, "R Stick Press"},
                   {KV::Gamepad::kLeftShoulder, "LB"},
                   {KV::Gamepad::kRightShoulder, "RB"},
                   {KV::Gamepad::kA, "A"},
                   {KV::Gamepad::kB, "B"},
                   {KV::Gamepad::kX, "X"},
                   {KV::Gamepad::kY, "Y"}};
    std::string name;
    uint32_t known = 0;
    for (const auto& b : buttons)
    {
        if ((code & b.mBit) == 0)
            continue;
        known |= b.mBit;
        name += (name.empty() ? "" : "+") + std::string(b.mName);
    }
    // Bits 0x0400 and 0x0800 are no XInput button: a hand-edited file should not pass for one.
    if (known != static_cast<uint32_t>(code))
        return "Pad " + std::to_string(code);
    return name;
}

bool KeyNames::IsFaceButton(int32_t code)
{
    return code == KV::Gamepad::kA || code == KV::Gamepad::kB || code == KV::Gamepad::kX ||
           code == KV::Gamepad::kY;
}

} // namespace KV
