// The save game "savegame.kvs": exact bytes, failures that keep the player's progress.
#include "Classes/SaveManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace KV;
using namespace KV::test;

namespace
{
// The manager holds a plain pointer to data, so data is declared before it and outlives it. The
// scratch directory comes first and is therefore the last to go.
struct SaveFixture : ::testing::Test
{
    ScratchDir dir;
    SaveData data;
    SaveManager save;
    SaveFixture()
    {
        save.mSaveTarget = &data;
        save.mPath = "savegame.kvs";
    }
};
} // namespace

TEST_F(SaveFixture, NewGameWritesExactlyTwentyBytes)
{
    save.ResetProgress();
    data.name = "savegame";
    ASSERT_TRUE(save.Save());
    // Four magic bytes, six of progress, a two-byte length with the low byte first, and eight
    // letters make 20. The explicit size is needed because the literal contains zeros.
    EXPECT_EQ(ReadFile("savegame.kvs"), std::string("KVS\0\0\0\0\0\0\0\x08\0savegame", 20));
    EXPECT_FALSE(boost::filesystem::exists("savegame.kvs.tmp"));
}

TEST_F(SaveFixture, LoadReadsProgressAndName)
{
    // After the magic come two-byte counters 3 and 1, then one-byte flags 1 and 0.
    WriteFile("savegame.kvs", std::string("KVS\0\x03\0\x01\0\x01\0\x08\0savegame", 20));
    ASSERT_TRUE(save.Load());
    EXPECT_EQ(data.progress->unlockedArcade, 3);
    EXPECT_EQ(data.progress->unlockedPuzzle, 1);
    EXPECT_EQ(data.progress->tutorialArcadeShown, 1);
    EXPECT_EQ(data.progress->tutorialPuzzleShown, 0);
    EXPECT_EQ(data.name, "savegame");
}

TEST_F(SaveFixture, BadFilesFailAndChangeNothing)
{
    const std::string good("KVS\0\x03\0\x01\0\x01\0\x08\0savegame", 20);
    struct Case
    {
        const char* name;
        // The cuts leave half of the second counter (7 bytes), one of the two length bytes (11),
        // and three of the eight letters (15).
        std::string bytes;
    } cases[] = {{"magic without zero", "KVSX" + good.substr(4)},
                 {"other magic", "ABC" + good.substr(3)},
                 {"empty", ""},
                 {"cut in the progress", good.substr(0, 7)},
                 {"cut in the length", good.substr(0, 11)},
                 {"name shorter than its length", good.substr(0, 15)}};
    for (const auto& c : cases)
    {
        data.progress = std::make_unique<Progress>();
        // 7 differs from the 3 in the file, so a load that stored values before failing would
        // show.
        data.progress->unlockedArcade = 7;
        data.name = "mine";
        WriteFile("savegame.kvs", c.bytes);
        EXPECT_FALSE(save.Load()) << c.name;
        EXPECT_EQ(data.progress->unlockedArcade, 7) << c.name;
        EXPECT_EQ(data.name, "mine") << c.name;
    }
    boost::filesystem::remove("savegame.kvs");
    EXPECT_FALSE(save.Load());
    save.mPath.clear();
    EXPECT_FALSE(save.Load());
    EXPECT_FALSE(save.Save());
}

TEST_F(SaveFixture, LongNamesAreCutAndZerosEndTheName)
{
    const std::string name(300, 'n');
    std::string bytes("KVS\0\0\0\0\0\0\0", 10);
    // 300 is stored as 44 then 1, because 1 * 256 + 44 = 300.
    bytes += static_cast<char>(300 & 0xFF);
    bytes += static_cast<char>(300 >> 8);
    WriteFile("savegame.kvs", bytes + name);
    ASSERT_TRUE(save.Load());
    EXPECT_EQ(data.name, std::string(127, 'n'));

    // The length of 5 covers the inner zero and the letters after it, yet the name stops at "ab".
    WriteFile("savegame.kvs", std::string("KVS\0\0\0\0\0\0\0\x05\0ab\0cd", 17));
    ASSERT_TRUE(save.Load());
    EXPECT_EQ(data.name, "ab");
}

TEST_F(SaveFixture, SaveWithoutProgressKeepsTheOldSave)
{
    const std::string old("KVS\0\x02\0\0\0\x01\x01\x08\0savegame", 20);
    WriteFile("savegame.kvs", old);
    data.progress.reset();
    EXPECT_FALSE(save.Save());
    EXPECT_EQ(ReadFile("savegame.kvs"), old);
}
