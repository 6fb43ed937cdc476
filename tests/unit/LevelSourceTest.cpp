// The editable level sources: parsing, the messages for broken levels, and the checks the
// build runs on the shipped levels' kind of content.
#include "GameClasses/LevelSource.h"
#include "GameClasses/PuzzleSolver.h"

#include <gtest/gtest.h>

#include <set>

using namespace KV;

namespace
{
const char* kGood = R"(# two levels
mode arcade
level first
time 90
destroy 12
colours R C
board
......
......
......
......
......
......
......
......
......
..M...
RCYOFX

mode puzzle
level p1
moves 1
colours none
board
......
......
......
......
......
......
......
......
......
......
RR....
spawn
......
......
......
......
......
......
......
......
......
FFFFFF
RRFFFF
)";

// Changes the first match only. If `from` is not in the text, find gives npos and replace throws
// std::out_of_range, so a pattern that no longer fits the sample fails the test instead of leaving
// the text whole.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}
} // namespace

TEST(LevelSource, ParsesBothModesAndWritesTheSameText)
{
    std::vector<SourceLevel> levels;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelSource::Parse(kGood, "levels.txt", levels, errors)) << errors[0];
    ASSERT_EQ(levels.size(), 2u);
    const LevelRecord& a = levels[0].mRecord;
    EXPECT_EQ(levels[0].mMode, Arcade);
    EXPECT_EQ(a.limit, 90);
    EXPECT_EQ(a.destroyCount, 12);
    // The flags stand in the order of the colour letters, with R and C as the first two.
    EXPECT_EQ(a.colourFlags, (std::array<uint8_t, 4>{1, 1, 0, 0}));
    EXPECT_EQ(a.initialBoard[9 * 6 + 2], TypeMetal);
    EXPECT_EQ(a.initialBoard[10 * 6 + 5], TypeRowClear);
    EXPECT_EQ(a.initialBoard[0], kEmptyCell);
    EXPECT_EQ(levels[1].mMode, Puzzle);
    // The line of the "level" keyword is kept with the level, because Validate works on the parsed
    // record and still has to name a place in the file.
    EXPECT_EQ(levels[1].mLine, 21);
    EXPECT_EQ(levels[1].mRecord.spawnGrid[10 * 6 + 0], TypeRed);

    std::vector<SourceLevel> again;
    ASSERT_TRUE(LevelSource::Parse(LevelSource::Write(levels), "x", again, errors));
    ASSERT_EQ(again.size(), 2u);
    // The written text itself is not compared with the sample, whose comment and layout may
    // differ. What has to survive is the records, compared by the bytes they serialise to.
    EXPECT_EQ(LevelLoader::Serialise({again[0].mRecord}, {again[1].mRecord}),
              LevelLoader::Serialise({a}, {levels[1].mRecord}));
    // Both sample levels must pass as they stand, since the validation test spoils copies of them
    // one field at a time.
    for (const auto& l : levels)
        EXPECT_TRUE(LevelSource::Validate(l, errors)) << (errors.empty() ? "" : errors.back());
}

TEST(LevelSource, BrokenLevelsAreRejectedWithFileAndLine)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"short row", Replace(kGood, "..M...\n", "..M..\n"),
         "levels.txt:17: grid row \"..M..\" has 5 characters"},
        {"bad cell", Replace(kGood, "RCYOFX", "RCYOFZ"), "levels.txt:18: unknown cell character 'Z'"},
        {"missing rows", Replace(kGood, "......\n..M...\n", ""),
         "levels.txt:17: blank line inside a grid (row 10 of 11)"},
        {"bad number", Replace(kGood, "time 90", "time ninety"),
         "levels.txt:4: \"time\" needs a whole number"},
        {"huge number", Replace(kGood, "destroy 12", "destroy 99999"), "levels.txt:5: \"destroy\" needs"},
        {"wrong key for mode", Replace(kGood, "moves 1", "time 1"),
         "levels.txt:22: \"time\" does not belong"},
        {"no destroy", Replace(kGood, "destroy 12\n", ""), "levels.txt:3: level 'first' has no \"destroy\""},
        {"unknown key", Replace(kGood, "colours R C", "colors R C"), "levels.txt:6: unknown line \"colors\""},
        {"bad colour", Replace(kGood, "colours R C", "colours R M"),
         "levels.txt:6: colour 'M' is not one of"},
        {"bad mode", Replace(kGood, "mode puzzle", "mode race"), "levels.txt:20: mode must be"},
    };
    for (const auto& c : cases)
    {
        std::vector<SourceLevel> levels;
        std::vector<std::string> errors;
        EXPECT_FALSE(LevelSource::Parse(c.text, "levels.txt", levels, errors)) << c.name;
        ASSERT_FALSE(errors.empty()) << c.name;
        // rfind with position 0 can match only at the start, so this asks for a prefix: the
        // message may go on, and further errors may follow the first.
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << c.name << ": " << errors[0];
    }
}

TEST(LevelSource, ValidationRejectsLevelsTheGameCannotPlayFairly)
{
    std::vector<SourceLevel> levels;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelSource::Parse(kGood, "levels.txt", levels, errors));
    // Each case starts again from one of these untouched copies, so the faults do not add up.
    const SourceLevel arcade = levels[0], puzzle = levels[1];
    struct Case
    {
        const char* name;
        SourceLevel level;
        std::string message;
    };
    std::vector<Case> cases;
    SourceLevel l = puzzle;
    // Messages count rows and columns from 1: index 9 * 6 + 1 is row 10, column 2. In a puzzle, a
    // gap in the spawn grid is an error.
    l.mRecord.spawnGrid[9 * 6 + 1] = kEmptyCell;
    cases.push_back({"unscripted puzzle piece", l, "levels.txt:21: spawn row 10 column 2 is empty"});
    l = puzzle;
    // One more than the 30 moves allowed.
    l.mRecord.limit = 31;
    cases.push_back({"too many moves", l, "levels.txt:21: a puzzle level needs 1..30 moves"});
    l = puzzle;
    l.mRecord.spawnGrid[10 * 6 + 3] = TypeMetal;
    cases.push_back({"metal piece", l, "levels.txt:21: spawn row 11 column 4 holds a metal piece"});
    l = arcade;
    l.mRecord.colourFlags = {0, 0, 0, 0};
    cases.push_back({"arcade without colours", l, "levels.txt:3: an arcade level needs at least one colour"});
    l = arcade;
    // Fills columns 0, 2 and 4 with metal from the top row to the bottom.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 6; c += 2)
            l.mRecord.initialBoard[r * 6 + c] = TypeMetal;
    cases.push_back({"lost at the start", l, "levels.txt:3: the level is lost before the player can move"});
    for (const auto& c : cases)
    {
        // The vector is shared by the cases, and errors[0] below must be this case's own message.
        errors.clear();
        EXPECT_FALSE(LevelSource::Validate(c.level, errors)) << c.name;
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << c.name << ": " << errors[0];
    }
}

TEST(PuzzleSolver, FindsTheWinningDropAndTheFewestMoves)
{
    std::vector<SourceLevel> levels;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelSource::Parse(kGood, "levels.txt", levels, errors));
    LevelRecord level = levels[1].mRecord;
    PuzzleSolver::Result r = PuzzleSolver::Solve(level);
    ASSERT_TRUE(r.solvable);
    EXPECT_EQ(r.fewestMoves, 1);
    ASSERT_EQ(r.solution.size(), 1u);
    EXPECT_EQ(r.solution[0].column, 0);
    EXPECT_TRUE(PuzzleSolver::Replay(level, r.solution));
    // The level allows one move, so a drop at column 2 spends it without winning.
    EXPECT_FALSE(PuzzleSolver::Replay(level, {PlayerMove{2, false}}));
    // With the two red pieces out of reach of the floor pair the level cannot be won.
    level.spawnGrid[10 * 6 + 0] = TypeCyan;
    r = PuzzleSolver::Solve(level);
    EXPECT_FALSE(r.solvable);
}

// The solver's count of winning lines must be what trying every sequence of drops gives, with
// lines told apart by the positions they pass through (two drops that leave the same position
// are one), and the pruned, ordered, threaded search must agree with the plain one.
TEST(PuzzleSolver, CountsTheWinningLinesEveryDropSequenceGives)
{
    std::vector<SourceLevel> levels;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelSource::Parse(kGood, "levels.txt", levels, errors));
    LevelRecord oneDrop = levels[1].mRecord;
    // Two drops: a red pair and a cyan pair to put on their halves of the floor, with a spare
    // red and cyan among the pieces, so that more than one line wins.
    LevelRecord twoDrops = oneDrop;
    // The drops take their pieces from the bottom spawn row first, so `preview` goes to row 10 and
    // `queue`, which follows it, to row 9.
    twoDrops.limit = 2;
    twoDrops.initialBoard.fill(kEmptyCell);
    twoDrops.spawnGrid.fill(kEmptyCell);
    const char* floor = "RR..CC";
    const char* preview = "RRCCRC";
    const char* queue = "CRFFFF";
    for (int c = 0; c < 6; ++c)
    {
        // CodeOf turns the letters of the level sources into cell codes, so these rows read like
        // the ones in the sample.
        twoDrops.initialBoard[10 * 6 + c] = LevelSource::CodeOf(floor[c]);
        twoDrops.spawnGrid[10 * 6 + c] = LevelSource::CodeOf(preview[c]);
        twoDrops.spawnGrid[9 * 6 + c] = LevelSource::CodeOf(queue[c]);
    }
    twoDrops.colourFlags = {1, 1, 0, 0};

    for (const LevelRecord& level : {oneDrop, twoDrops})
    {
        // Every sequence of the ten moves, played out; the winning ones by their positions.
        std::set<std::vector<std::string>> winning;
        const int moves = level.limit;
        int sequences = 1;
        // Ten to the power of the moves: 10 sequences for the one-drop level, 100 for the two-drop
        // level.
        for (int i = 0; i < moves; ++i)
            sequences *= 10;
        for (int n = 0; n < sequences; ++n)
        {
            LevelSimulation sim(level, Puzzle, 1);
            // The board has to come to rest before the first move is played, and again after the
            // last one, before the result is read.
            sim.Settle();
            std::vector<std::string> path;
            bool played = true;
            for (int i = 0, code = n; i < moves && played; ++i, code /= 10)
            {
                // Each decimal digit of n is one move, the lowest digit first: half of it is the
                // column, 0 to 4, and an odd digit sets the second field. For n = 37 the digit 7
                // gives {3, true}, then 3 gives {1, true}. A move that cannot be played ends the
                // sequence, and it is not counted.
                played = sim.Play(PlayerMove{code % 10 / 2, code % 2 == 1});
                // The position after every drop goes into the path, and the set keeps equal paths
                // once, so two sequences through the same positions count as one line.
                path.push_back(sim.StateKey());
            }
            sim.Settle();
            if (played && sim.mBoard.mResult == 2)
                winning.insert(path);
        }
        // Without a winning line the comparison below would also hold for a solver that finds
        // nothing.
        ASSERT_FALSE(winning.empty()) << "the level of " << moves << " drops must be winnable";
        for (bool prune : {false, true})
            for (int threads : {1, 2})
            {
                PuzzleSolver::Options options;
                // More than the 100 sequences there can be, so the cap cannot cut the count and
                // linesCapped must stay false.
                options.lineCap = 1000;
                options.prune = prune;
                options.threads = threads;
                const PuzzleSolver::Result r = PuzzleSolver::Solve(level, options);
                EXPECT_EQ(r.winningLines, static_cast<long>(winning.size()))
                    << moves << " drops, prune " << prune << ", threads " << threads;
                EXPECT_FALSE(r.linesCapped);
                EXPECT_TRUE(PuzzleSolver::Replay(level, r.solution));
            }
        PuzzleSolver::Options capped;
        // With room for a single line the count must stop at 1, even for the level that has more.
        capped.lineCap = 1;
        EXPECT_EQ(PuzzleSolver::Solve(level, capped).winningLines, 1);
    }
}
