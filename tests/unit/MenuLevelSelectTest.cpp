// Level selection rules without a window: which moves the selection may make over locked and
// missing stages, and the card geometry that blocks of five are scrolled by.
#include "screens/MenuLevelSelect.h"

#include "GameClasses/LevelLoader.h"

#include <gtest/gtest.h>

using namespace KV;
using Move = MenuLevelSelect::Move;

namespace
{
MenuLevelSelect::Limits MakeLimits(int arcadeCount, int puzzleCount, int unlockedArcade, int unlockedPuzzle)
{
    MenuLevelSelect::Limits limits;
    limits.count[Arcade] = arcadeCount;
    limits.count[Puzzle] = puzzleCount;
    limits.unlocked[Arcade] = unlockedArcade;
    limits.unlocked[Puzzle] = unlockedPuzzle;
    return limits;
}
} // namespace

TEST(MenuLevelSelectMoves, LockedAndMissingStagesCannotBeReached)
{
    const auto fresh = MakeLimits(12, 20, 0, 0);
    const auto progressed = MakeLimits(12, 20, 7, 2);
    const auto noArcade = MakeLimits(0, 20, 0, 3);
    const auto allWon = MakeLimits(12, 20, 12, 20); // one past the last after the last win
    struct Case
    {
        const char* what;
        MenuLevelSelect::Limits limits;
        int column, row;
        Move move;
        int toColumn, toRow;
    } cases[] = {
        {"fresh: Down stays on stage 1", fresh, 0, 0, Move::Down, 0, 0},
        {"fresh: Right to Puzzle stage 1", fresh, 0, 0, Move::Right, 1, 0},
        {"fresh: Left back to Arcade", fresh, 1, 0, Move::Left, 0, 0},
        {"Up at the top stays", fresh, 0, 0, Move::Up, 0, 0},
        {"Right from Arcade 6 refused (Puzzle 6 locked)", progressed, 0, 5, Move::Right, 0, 5},
        {"Right from Arcade 3 to Puzzle 3", progressed, 0, 2, Move::Right, 1, 2},
        {"Down to the highest unlocked", progressed, 0, 6, Move::Down, 0, 7},
        {"Down past the highest unlocked refused", progressed, 0, 7, Move::Down, 0, 7},
        {"Left to a missing column refused", noArcade, 1, 2, Move::Left, 1, 2},
        {"an empty column clamps to row 0", noArcade, 0, 0, Move::Up, 0, 0},
        {"Down stops at the last stage", allWon, 0, 11, Move::Down, 0, 11},
        {"Right into a column with fewer stages refused", MakeLimits(12, 4, 12, 4), 0, 6, Move::Right, 0, 6},
    };
    for (const Case& c : cases)
    {
        int column = c.column, row = c.row;
        MenuLevelSelect::MoveSelection(column, row, c.move, c.limits);
        EXPECT_EQ(column, c.toColumn) << c.what;
        EXPECT_EQ(row, c.toRow) << c.what;
    }

    // A selection set from outside (the stage after the last one) comes back into range.
    int column = 1, row = 20;
    MenuLevelSelect::ClampSelection(column, row, allWon);
    EXPECT_EQ(row, 19);
}

TEST(MenuLevelSelectGeometry, BlocksOfFiveAreSeparatedAndCentred)
{
    EXPECT_FLOAT_EQ(MenuLevelSelect::CardOffset(4) - MenuLevelSelect::CardOffset(3), 95.f);
    EXPECT_FLOAT_EQ(MenuLevelSelect::CardOffset(5) - MenuLevelSelect::CardOffset(4), 95.f + 40.f);
    for (int block = 0; block < 4; ++block)
    {
        // From the top of the block's first card to the bottom of its fifth, the middle lies
        // on the screen's centre line (2.5 px below it: the list is placed 5 px low).
        const float top = MenuLevelSelect::CardOffset(block * 5);
        const float bottom = MenuLevelSelect::CardOffset(block * 5 + 4) + MenuLevelSelect::kCardHitHeight;
        EXPECT_FLOAT_EQ((top + bottom) * 0.5f + MenuLevelSelect::BlockTarget(block), 2.5f) << block;
    }
}
