// The names the Controls page, the tutorials and the HUD show for bound keys and buttons.
#include "Classes/KeyNames.h"
#include "Classes/GameCore.h"

#include <gtest/gtest.h>

#include <SFML/Window/Keyboard.hpp>

using namespace KV;

// Codes with no name of their own come back as "Key " plus the decimal number, whether below the
// enum (Unknown is -1), at its end (KeyCount) or far past it (5000). The "Key 101" row ties the
// test to SFML's count of keys, so an SFML whose enum has another length changes that row.
TEST(KeyNames, KeyboardTable)
{
    const struct
    {
        int32_t mCode;
        const char* mName;
    } cases[] = {{sf::Keyboard::A, "A"},
                 {sf::Keyboard::H, "H"},
                 {sf::Keyboard::Z, "Z"},
                 {sf::Keyboard::Num0, "0"},
                 {sf::Keyboard::Num9, "9"},
                 {sf::Keyboard::Numpad0, "Num 0"},
                 {sf::Keyboard::Numpad9, "Num 9"},
                 {sf::Keyboard::F1, "F1"},
                 {sf::Keyboard::F15, "F15"},
                 {sf::Keyboard::Escape, "Esc"},
                 {sf::Keyboard::Space, "Space"},
                 {sf::Keyboard::Enter, "Enter"},
                 {sf::Keyboard::Backspace, "Backspace"},
                 {sf::Keyboard::Left, "Left"},
                 {sf::Keyboard::Right, "Right"},
                 {sf::Keyboard::Down, "Down"},
                 {sf::Keyboard::LShift, "L Shift"},
                 {sf::Keyboard::RControl, "R Ctrl"},
                 {sf::Keyboard::Hyphen, "-"},
                 {sf::Keyboard::Add, "Num +"},
                 {sf::Keyboard::PageDown, "Page Down"},
                 {sf::Keyboard::Pause, "Pause"},
                 {sf::Keyboard::Unknown, "Key -1"},
                 {sf::Keyboard::KeyCount, "Key 101"},
                 {5000, "Key 5000"}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyNames::Keyboard(c.mCode), c.mName) << "code " << c.mCode;
}

// Button codes are bit masks within 16 bits, so they can be OR-ed together, while the stick and
// trigger codes here start at 65568, above any such mask. A pair can have a name, as 0x1000 |
// 0x0100 gives "LB+A", but one unnamed bit sends the whole code to the number: 0x1000 | 0x0800 is
// 4096 + 2048, "Pad 6144", with no mention of A.
TEST(KeyNames, GamepadTable)
{
    const struct
    {
        int32_t mCode;
        const char* mName;
    } cases[] = {{0, "None"},
                 {0x0001, "D-pad Up"},
                 {0x0004, "D-pad Left"},
                 {0x0008, "D-pad Right"},
                 {0x0010, "Start"},
                 {0x0020, "Back"},
                 {0x0040, "L Stick Press"},
                 {0x0100, "LB"},
                 {0x0200, "RB"},
                 {0x1000, "A"},
                 {0x2000, "B"},
                 {0x4000, "X"},
                 {0x8000, "Y"},
                 {0x1000 | 0x0100, "LB+A"},
                 {0x0400, "Pad 1024"},
                 {0x1000 | 0x0800, "Pad 6144"},
                 {65568, "L Stick Up"},
                 {65571, "L Stick Left"},
                 {65569, "L Stick Right"},
                 {65575, "R Stick Left"},
                 {65584, "LT"},
                 {65585, "RT"},
                 {65586, "Pad 65586"},
                 {-4, "Pad -4"}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyNames::Gamepad(c.mCode), c.mName) << "code " << c.mCode;
    EXPECT_TRUE(KeyNames::IsFaceButton(0x1000));
    EXPECT_TRUE(KeyNames::IsFaceButton(0x8000));
    EXPECT_FALSE(KeyNames::IsFaceButton(0x0100));
    // Two face buttons held together are not a face button: the whole code has to match, not just
    // one of its bits.
    EXPECT_FALSE(KeyNames::IsFaceButton(0x1000 | 0x2000));
}

// Every default binding has a real name: nothing the player sees on a fresh install reads as a
// number.
TEST(KeyNames, EveryDefaultBindingIsNamed)
{
    for (const auto& b : GameCore::DefaultBindings())
    {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the action's name begins with the prefix. The choice matters because the two code ranges
        // overlap: 0 is the A key on the keyboard but "None" on the pad.
        const bool pad = b.first.rfind("gamepad_", 0) == 0;
        const std::string name = pad ? KeyNames::Gamepad(b.second) : KeyNames::Keyboard(b.second);
        // The trailing space matches the numbered fallback, such as "Key 5000".
        EXPECT_EQ(name.find("Key "), std::string::npos) << b.first << " " << name;
        EXPECT_EQ(name.find("Pad "), std::string::npos) << b.first << " " << name;
        // A pad binding left at 0 has no number in its name, so the two searches above would let
        // it through.
        EXPECT_NE(name, "None") << b.first;
    }
}
