// Rebinding from the Controls page: a key already in use swaps places, the other device is never
// touched, the file follows at once and defaults come back in one go.
#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <SFML/Window/Keyboard.hpp>

using namespace KV;
using namespace KV::test;

TEST(Bindings, SwapTable)
{
    const struct
    {
        const char* mName;
        int32_t mCode;
        const char* mSwappedWith; // "" when the code was free
        int32_t mOtherAfter;      // what the other binding holds afterwards
    } cases[] = {
        // A free key: only the target changes.
        {"keyboard_drop", sf::Keyboard::S, "", 0},
        // Space is swap's: swap takes Down, drop's old key.
        {"keyboard_drop", sf::Keyboard::Space, "keyboard_swap", sf::Keyboard::Down},
        // The same key again: nothing moves.
        {"keyboard_drop", sf::Keyboard::Down, "", 0},
        // Gamepad A (drop's) onto undo: drop gets X (undo's old button).
        {"gamepad_undo", 0x1000, "gamepad_drop", 0x4000},
        // A stick direction already on the other move: they trade directions.
        {"gamepad_pri_right", 65571, "gamepad_pri_left", 65569},
        // D-pad left onto the primary left: primary and alternative of one action trade.
        {"gamepad_pri_left", 4, "gamepad_alt_left", 65571},
        // Keyboard code 4 (E) equals the D-pad left mask: devices never mix.
        {"keyboard_hint", 4, "", 0},
        // Gamepad code 71 is not a keyboard Left: the keyboard's left binding stays.
        {"gamepad_pause", 71, "", 0},
    };
    for (const auto& c : cases)
    {
        std::map<std::string, int32_t> bindings = GameCore::DefaultBindings();
        const std::string other = GameCore::SwapInBinding(bindings, c.mName, c.mCode);
        EXPECT_EQ(other, c.mSwappedWith) << c.mName << " " << c.mCode;
        EXPECT_EQ(bindings[c.mName], c.mCode) << c.mName;
        if (!other.empty())
        {
            EXPECT_EQ(bindings[other], c.mOtherAfter) << c.mName << " -> " << other;
        }
        // Everything else keeps its default; no code appears twice on one device.
        for (const auto& d : GameCore::DefaultBindings())
        {
            if (d.first != c.mName && d.first != other)
            {
                EXPECT_EQ(bindings[d.first], d.second) << c.mName << ": " << d.first << " moved";
            }
        }
        for (const auto& a : bindings)
        {
            for (const auto& b : bindings)
            {
                if (a.first < b.first && a.first.substr(0, 8) == b.first.substr(0, 8))
                {
                    EXPECT_NE(a.second, b.second) << c.mName << ": " << a.first << " and " << b.first;
                }
            }
        }
    }
    // An unknown name changes nothing.
    std::map<std::string, int32_t> bindings = GameCore::DefaultBindings();
    EXPECT_EQ(GameCore::SwapInBinding(bindings, "keyboard_jump", sf::Keyboard::Space), "");
    EXPECT_EQ(bindings, GameCore::DefaultBindings());
}

TEST(Bindings, SetBindingWritesTheFileAndSurvivesARestart)
{
    ScratchDir dir;
    {
        Core core(0, nullptr);
        GameCore model;
        model.Init(&core);
        EXPECT_EQ(model.SetBinding("keyboard_drop", sf::Keyboard::Space), "keyboard_swap");
        const std::string file = ReadFile("bindings.cfg");
        EXPECT_NE(file.find("keyboard_drop=57\n"), std::string::npos) << file;
        EXPECT_NE(file.find("keyboard_swap=74\n"), std::string::npos) << file;
    }
    // Each start truncates the log: read this run's before the next.
    EXPECT_NE(
        ReadFile("log.txt").find("GameCore::SetBinding() keyboard_drop = 57, swapped with keyboard_swap\n"),
        std::string::npos);
    {
        Core core(0, nullptr);
        GameCore model;
        model.Init(&core);
        EXPECT_EQ(model.GetBinding("keyboard_drop"), sf::Keyboard::Space);
        EXPECT_EQ(model.GetBinding("keyboard_swap"), sf::Keyboard::Down);
        model.SetBinding("gamepad_drop", 0x2000);
        model.ResetBindings();
        for (const auto& d : GameCore::DefaultBindings())
            EXPECT_EQ(model.GetBinding(d.first), d.second) << d.first;
    }
    const std::string file = ReadFile("bindings.cfg");
    for (const auto& d : GameCore::DefaultBindings())
        EXPECT_NE(file.find(d.first + "=" + std::to_string(d.second) + "\n"), std::string::npos) << d.first;
    // Written beside and renamed over: no temporary file is left behind.
    int files = 0;
    for (const auto& entry : boost::filesystem::directory_iterator(dir.Path()))
        files += entry.path().filename().string().rfind("bindings", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1);
    EXPECT_NE(ReadFile("log.txt").find("GameCore::ResetBindings() Bindings back to their defaults\n"),
              std::string::npos);
}
