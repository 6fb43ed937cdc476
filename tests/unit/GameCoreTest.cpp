// The game model on a real core: start-up, log lines and the bindings file.
#include "Classes/GameCore.h"
#include "Classes/Core.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace KV;
using namespace KV::test;

// Runs the model through start-up, a partly filled bindings file, and a save and load, checking
// both the values in memory and the files left on disk. Each test makes its scratch directory
// first, since the files are named by relative path, and calls Init with a live core before using
// the model.
TEST(GameCore, InitLogsAndWritesDefaultBindings)
{
    ScratchDir dir;
    {
        // The inner block destroys the model and then the core before the files are read, so the
        // checks see what remains on disk afterwards.
        Core core(0, nullptr);
        GameCore model;
        model.Init(&core);
        EXPECT_EQ(model.GetBinding("keyboard_swap"), 57);
        // 65585 is 0x10031, the code the input tests also bind to this name.
        EXPECT_EQ(model.GetBinding("gamepad_swap"), 65585);
        // An unknown name reads as 0, which the pad queries treat as unbound.
        EXPECT_EQ(model.GetBinding("no_such_binding"), 0);
        ASSERT_TRUE(model.mSaveData);
        EXPECT_FALSE(model.mSaveData->progress);
    }
    const std::string log = ReadFile("log.txt");
    EXPECT_NE(log.find("GameCore::Init() GameCore initialised.\n"), std::string::npos);
    EXPECT_NE(log.find("GameCore::LoadBindings() Loading keybindings\n"), std::string::npos);
    EXPECT_NE(log.find("GameCore::LoadBindings() Keybindings loaded\n"), std::string::npos);
    const std::string bindings = ReadFile("bindings.cfg");
    // The trailing newline in the searched text stops a value matching as a prefix, as 4 would in
    // 4096.
    for (const auto& kv : GameCore::DefaultBindings())
        EXPECT_NE(bindings.find(kv.first + "=" + std::to_string(kv.second) + "\n"), std::string::npos)
            << kv.first;
}

TEST(GameCore, BindingsFileWithOnlySwapKeepsItAndAddsTheRest)
{
    ScratchDir dir;
    // 58 differs from the default 57, so reading it back proves the file's value won.
    WriteFile("bindings.cfg", "keyboard_swap=58\n");
    Core core(0, nullptr);
    GameCore model;
    model.Init(&core);
    EXPECT_EQ(model.GetBinding("keyboard_swap"), 58);
    EXPECT_EQ(model.GetBinding("keyboard_left"), 71);
    EXPECT_EQ(model.GetBinding("gamepad_drop"), 4096);
    const std::string bindings = ReadFile("bindings.cfg");
    EXPECT_NE(bindings.find("keyboard_swap=58\n"), std::string::npos);
    int lines = 0;
    for (char ch : bindings)
        lines += ch == '\n';
    // One line per default means the swap entry was kept in place, not written a second time with
    // its default.
    EXPECT_EQ(lines, static_cast<int>(GameCore::DefaultBindings().size()));
    // Alphabetical: the gamepad keys, then the keyboard keys.
    EXPECT_EQ(bindings.find("gamepad_alt_left=4\n"), 0u);
}

TEST(GameCore, SaveGoesThroughTheModel)
{
    ScratchDir dir;
    Core core(0, nullptr);
    GameCore model;
    model.Init(&core);
    model.mPath = "savegame.kvs";
    EXPECT_FALSE(model.Save()); // no progress yet: nothing written
    EXPECT_FALSE(boost::filesystem::exists("savegame.kvs"));
    model.ResetProgress();
    model.mSaveData->name = "savegame";
    EXPECT_TRUE(model.Save());
    EXPECT_EQ(ReadFile("savegame.kvs").size(), 20u);
    // Changed only in memory after the save, so the second model must read 0 from the file, not 4.
    model.mSaveData->progress->unlockedPuzzle = 4;
    GameCore other;
    other.Init(&core);
    other.mPath = "savegame.kvs";
    ASSERT_TRUE(other.Load());
    EXPECT_EQ(other.mSaveData->progress->unlockedPuzzle, 0);
}
