// Reading "data/levels.dat": whole, damaged and missing files, and the level manager on top.
#include "GameClasses/LevelManager.h"
#include "GameClasses/ArcadePlayer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace KV;
using namespace KV::test;

namespace
{
// Each value depends on n, so a lost, repeated or swapped record shows up in the checks:
// Numbered(2) has limit 102, destroyCount -2 and a spawn grid full of 2s.
LevelRecord Numbered(int n)
{
    LevelRecord r;
    r.limit = static_cast<int16_t>(100 + n);
    r.destroyCount = static_cast<int16_t>(-n); // signed fields survive the round trip
    r.colourFlags = {1, 0, 1, 0};
    r.initialBoard.fill(kEmptyCell);
    r.spawnGrid.fill(static_cast<uint8_t>(n % 4));
    return r;
}

// Builds the 8 bytes in front of the records, the Arcade count and then the Puzzle count, each as
// four bytes with the lowest first. Header(2, 0) is 02 00 00 00 00 00 00 00. The counts need not
// match what follows, which is how the damaged files are made.
std::string Header(uint32_t a, uint32_t p)
{
    std::string h(8, '\0');
    for (int i = 0; i < 4; ++i)
    {
        h[i] = static_cast<char>(a >> (8 * i));
        h[4 + i] = static_cast<char>(p >> (8 * i));
    }
    return h;
}
} // namespace

TEST(LevelLoader, RoundTripKeepsEveryByte)
{
    const std::vector<LevelRecord> arcade = {Numbered(1), Numbered(2), Numbered(3)};
    const std::string bytes = LevelLoader::Serialise(arcade, {Numbered(9)});
    // Three Arcade records and one Puzzle record of 144 bytes each after the header: 8 + 576 = 584
    // bytes.
    ASSERT_EQ(bytes.size(), 8u + 4 * 144);
    EXPECT_EQ(static_cast<uint8_t>(bytes[8 + 4]), 101); // limit, little-endian at offset 4
    // The first record's destroyCount is -1, stored as FF FF from offset 6 of the record.
    EXPECT_EQ(static_cast<uint8_t>(bytes[8 + 6]), 0xFF);
    std::vector<LevelRecord> a, p;
    std::string problem;
    EXPECT_TRUE(LevelLoader::Parse(bytes, a, p, &problem));
    EXPECT_TRUE(problem.empty());
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(a[1].limit, 102);
    EXPECT_EQ(a[1].destroyCount, -2);
    // Serialising the parsed lists again also covers the boards, spawn grids and colour flags,
    // which are not compared one by one above.
    EXPECT_EQ(LevelLoader::Serialise(a, p), bytes);
}

TEST(LevelLoader, DamagedFilesKeepOnlyWholeRecordsAndSayWhy)
{
    const std::string two = LevelLoader::Serialise({Numbered(1), Numbered(2)}, {});
    // Two whole records without their header, 288 bytes, so that each case can put its own counts
    // in front.
    const std::string body = two.substr(8);
    // Arcade records are taken first and Puzzle records get what is left. With counts 1 and 5 over
    // two records, one goes to each list. Cutting the body to 144 + 100 bytes leaves one whole
    // record, and the 100 bytes after it are dropped. The huge counts must be held to the bytes
    // present: multiplied by 144 they no longer fit in 32 bits.
    struct Case
    {
        const char* name;
        std::string bytes;
        std::size_t arcade;
        std::size_t puzzle;
        const char* says;
    } cases[] = {
        {"huge counts", Header(0xFFFFFFFFu, 0xFFFFFFF0u) + body, 2, 0, "announces 4294967295 Arcade"},
        {"short last record", Header(2, 0) + body.substr(0, 144 + 100), 1, 0, "kept 1 Arcade and 0 Puzzle"},
        {"puzzle count too big", Header(1, 5) + body, 1, 1, "kept 1 Arcade and 1 Puzzle"},
        {"header cut", std::string("\x02\x00\x00", 3), 0, 0, "fewer than the 8-byte header"},
        {"empty file", std::string(), 0, 0, "fewer than the 8-byte header"},
    };
    for (const auto& c : cases)
    {
        std::vector<LevelRecord> a, p;
        std::string problem;
        // A false result does not mean empty lists: the whole records found before the damage are
        // still handed over.
        EXPECT_FALSE(LevelLoader::Parse(c.bytes, a, p, &problem)) << c.name;
        EXPECT_EQ(a.size(), c.arcade) << c.name;
        EXPECT_EQ(p.size(), c.puzzle) << c.name;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
    }
}

TEST(LevelManager, LoadsOnceAndLogsADamagedFile)
{
    ScratchDir dir;
    WriteFile("three.dat", LevelLoader::Serialise({Numbered(1), Numbered(2), Numbered(3)}, {}));
    // Announces 100 records but holds 200 bytes of them: one whole record and 56 bytes over.
    WriteFile("short.dat", Header(50, 50) + std::string(200, '\0'));
    std::ostringstream log;
    LevelManager m;
    m.mLevelLog = &log;
    m.LoadLevels("three.dat");
    m.LoadLevels("short.dat"); // later calls change nothing, whatever path they pass
    EXPECT_EQ(m.GetLevelCount(), 3);
    m.mGameMode = Puzzle;
    EXPECT_EQ(m.GetLevelCount(), 0);
    m.mGameMode = 5;
    EXPECT_EQ(m.GetLevelCount(), 0);
    // The same log serves the next manager, so it has to be checked here. Its being empty also
    // shows that "short.dat" was not parsed by the second call.
    EXPECT_TRUE(log.str().empty());

    LevelManager damaged;
    damaged.mLevelLog = &log;
    damaged.LoadLevels("short.dat");
    EXPECT_EQ(damaged.GetLevelCount(), 1);
    EXPECT_NE(log.str().find("LevelLoader::LoadLevels() Damaged level file"), std::string::npos) << log.str();

    // A file that is not there still counts as loaded, with no levels in it.
    LevelManager missing;
    missing.LoadLevels("nowhere.dat");
    EXPECT_TRUE(missing.mLevelsLoaded);
    EXPECT_EQ(missing.GetLevelCount(), 0);
}

TEST(LevelManager, ReadCurrentLevelCopiesBoardColoursAndSpawnLists)
{
    LevelRecord r = Numbered(0);
    const uint8_t bottom[6] = {0, 1, 2, 3, 0, 1};
    for (int c = 0; c < 6; ++c)
    {
        // The grid is stored row by row from the top, six cells to a row, while the lists are per
        // column and start at the bottom: spawn[c][k] comes from cell (10 - k) * 6 + c. Cells 60
        // to 65 therefore become entry 0 of the six lists.
        r.spawnGrid[10 * 6 + c] = bottom[c];
        r.spawnGrid[0 * 6 + c] = 10; // the top row is entry 10
    }
    // Cell 56 is row 9, column 2, so it is read back as spawn[2][1], where -1 stands for the empty
    // entry.
    r.spawnGrid[9 * 6 + 2] = 0x42; // not a type: an empty entry
    r.initialBoard[65] = 5;
    LevelRecord off = Numbered(1);
    off.colourFlags = {0, 0, 0, 0};
    LevelManager m;
    m.UseLevels({r, off}, {});
    // Starts as the opposite of what the first level must give, so a flag left unwritten fails the
    // test.
    bool allOff = true;
    std::array<bool, 4> enabled{};
    std::array<std::array<int, 11>, 6> spawn{};
    std::array<uint8_t, kBoardCells> board{};
    ASSERT_TRUE(m.ReadCurrentLevel(allOff, enabled, spawn, board));
    EXPECT_FALSE(allOff);
    EXPECT_EQ(enabled, (std::array<bool, 4>{true, false, true, false}));
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_EQ(spawn[c][0], bottom[c]);
        EXPECT_EQ(spawn[c][10], 10);
    }
    EXPECT_EQ(spawn[2][1], -1);
    EXPECT_EQ(board[65], 5);
    // The current level is the manager's own record, the same address, not a copy.
    EXPECT_EQ(m.mCurrentLevel, m.GetLevel(Arcade, 0));

    m.mLevelIndex = 1;
    ASSERT_TRUE(m.ReadCurrentLevel(allOff, enabled, spawn, board));
    EXPECT_TRUE(allOff);
    m.WrapLevelIndex();
    EXPECT_EQ(m.mLevelIndex, 1);
    m.mLevelIndex = 2; // one past the last level
    // Reading does not wrap the index itself: past the end it fails until WrapLevelIndex has put
    // it back to 0.
    EXPECT_FALSE(m.ReadCurrentLevel(allOff, enabled, spawn, board));
    m.WrapLevelIndex();
    EXPECT_EQ(m.mLevelIndex, 0);
    EXPECT_EQ(m.GetLevel(Puzzle, 0), nullptr);
}

TEST(LevelManager, ShippedLevelFileHoldsBothModesWithARisingCurve)
{
    const std::string path = test::BuiltDataDir() + "/levels.dat";
    ASSERT_TRUE(boost::filesystem::exists(path)) << path;
    LevelManager m;
    m.LoadLevels(path);
    ASSERT_GE(m.GetLevelCount(Arcade), 30);
    ASSERT_GE(m.GetLevelCount(Puzzle), 30);
    // Arcade grows harder as the scripted player measures it: the share of the clock it has
    // left falls from the first stage over the series to the last (a sample, one seed).
    const int n = m.GetLevelCount(Arcade);
    // Above the 100 of a full clock, so the first level has nothing harder to beat.
    double previous = 101.0;
    // With the 30 levels required above, these are at least 0, 10, 20 and 29: four different
    // stages in rising order.
    for (int i : {0, n / 3, 2 * n / 3, n - 1})
    {
        const LevelRecord* level = m.GetLevel(Arcade, i);
        const ArcadePlayer::Result r = ArcadePlayer::Play(*level, 1);
        ASSERT_TRUE(r.won) << "arcade level " << i + 1;
        const double share = 100.0 * r.timeLeft / level->limit;
        EXPECT_LT(share, previous) << "arcade level " << i + 1;
        previous = share;
    }
    // Puzzle asks for more moves, level by level.
    for (int i = 1; i < m.GetLevelCount(Puzzle); ++i)
        EXPECT_GE(m.GetLevel(Puzzle, i)->limit, m.GetLevel(Puzzle, i - 1)->limit) << "puzzle level " << i + 1;
    // The series ends on long lines: its last ten stages ask for seven drops or more (the
    // level tool has already proven that none can be cleared in fewer).
    for (int i = m.GetLevelCount(Puzzle) - 10; i < m.GetLevelCount(Puzzle); ++i)
        EXPECT_GE(m.GetLevel(Puzzle, i)->limit, 7) << "puzzle level " << i + 1;
}
