// Puzzle undo and hint on the real rules: undo restores every bit of the state a drop started
// from, and the solver's hint from a running game wins when followed, says so when nothing can
// win any more, and stops at its budget or when cancelled.
#include "Classes/HintSearch.h"
#include "GameBoardFixture.h"
#include "GameClasses/LevelManager.h"
#include "GameClasses/LevelSimulation.h"
#include "GameClasses/PuzzleSolver.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

using namespace KV;
using namespace KV::test;

namespace
{

// Everything a drop can change or depend on, floats exact (hex), the generator's whole state.
std::string Dump(const LevelSimulation& sim)
{
    std::ostringstream out;
    out << std::hexfloat;
    const auto block = [&out](const Block& b)
    {
        out << b.mType << ' ' << b.mKind << ' ' << b.mRect.left << ' ' << b.mRect.top << ' ' << b.mVelocity
            << ' ' << b.mScaleX << ' ' << b.mScaleY << ' ' << b.mFreeFall << b.mSettled << b.mDying
            << b.mRemoved << ' ' << b.mIdleInterval << ' ' << b.mPulseInterval << ' ' << b.mIdleClockMs << ' '
            << b.mPulseClockMs << ' ' << b.mPulse << ' ' << b.mPoints << ' ' << b.mDeathDelay << ' '
            << b.mHangTime;
        if (b.mAnimation)
        {
            const Animation& a = *b.mAnimation;
            out << " anim " << a.CurrentSequence() << ' ' << a.mPosition << ' ' << a.mClockMs << ' '
                << a.IsPlaying() << ' ' << a.mTextureRect.left << ',' << a.mTextureRect.top << ' '
                << a.mScale.x << ',' << a.mScale.y;
        }
        out << '\n';
    };
    const GameBoard& g = sim.mBoard;
    for (const auto& b : g.mBlocks)
        block(*b);
    out << "preview\n";
    for (const auto& p : g.mPreview)
        p ? block(*p) : void(out << "none\n");
    out << "selector " << g.mSelectorColumn << " queue " << int(g.mQueueIndex) << " swap " << g.mSwapTimer
        << ' ' << g.mSwapColumn << " result " << g.mResult << ' ' << g.mResultShown << " landed "
        << g.mLanded.size() << " shake " << g.mShakeX << ' ' << g.mShakeY << ' ' << g.mShakeStrength
        << " split " << g.mSplitPhase << '\n';
    for (int c = 0; c < kBoardColumns; ++c)
        out << int(g.mSpawnCounters[c]) << ' ';
    const GameModel& m = sim.mModel;
    out << "\nmoves " << m.mMovesLeft << " score " << m.mScore << " shown " << m.mShownScore << " chain "
        << m.mChain << " time " << m.mTimeLeft << '\n';
    out << sim.mRandom << '\n';
    return out.str();
}

// The player's way through a move (as LevelSimulation::Play), with the state dumped at the
// moment of the drop.
std::string PlayDumped(LevelSimulation& sim, const PlayerMove& move)
{
    sim.mBoard.mSelectorColumn = move.column;
    if (move.swap)
    {
        sim.mBoard.Swap();
        while (sim.mBoard.mSwapTimer > 0.f)
            sim.mBoard.FixedUpdate();
    }
    std::string before = Dump(sim);
    EXPECT_TRUE(sim.mBoard.Drop());
    sim.Settle();
    return before;
}

std::vector<LevelRecord> ShippedPuzzles()
{
    LevelManager levels;
    levels.LoadLevels(BuiltDataDir() + "/levels.dat");
    std::vector<LevelRecord> out;
    for (int i = 0; i < levels.GetLevelCount(Puzzle); ++i)
        out.push_back(*levels.GetLevel(Puzzle, i));
    return out;
}

// The shipped stage with the most drops (the latest of them).
std::size_t LargestStage(const std::vector<LevelRecord>& stages)
{
    std::size_t best = 0;
    for (std::size_t i = 0; i < stages.size(); ++i)
        if (stages[i].limit >= stages[best].limit)
            best = i;
    return best;
}

} // namespace

TEST(PuzzleUndo, RestoresTheExactStateAfterOneThreeAndAllDropsAndReplaysAlike)
{
    const auto stages = ShippedPuzzles();
    ASSERT_FALSE(stages.empty());
    // The first stage long enough for three drops and more.
    std::size_t pick = stages.size();
    for (std::size_t i = 0; i < stages.size() && pick == stages.size(); ++i)
        if (stages[i].limit >= 4)
            pick = i;
    ASSERT_LT(pick, stages.size()) << "no shipped Puzzle stage has four drops";
    const LevelRecord& level = stages[pick];
    const PuzzleSolver::Result solved = PuzzleSolver::Solve(level);
    ASSERT_TRUE(solved.solvable);
    const std::vector<PlayerMove>& line = solved.solution;
    const int n = static_cast<int>(line.size());

    // A fresh play, with the state at every drop and at the end.
    LevelSimulation fresh(level, Puzzle, 11);
    fresh.Settle();
    std::vector<std::string> atDrop;
    for (const auto& move : line)
        atDrop.push_back(PlayDumped(fresh, move));
    ASSERT_EQ(fresh.mBoard.mResult, 2);
    const std::string end = Dump(fresh);

    for (int k : {1, 3, n})
    {
        SCOPED_TRACE("undo " + std::to_string(k) + " of " + std::to_string(n));
        LevelSimulation sim(level, Puzzle, 11);
        sim.Settle();
        for (const auto& move : line)
            PlayDumped(sim, move);
        for (int i = 1; i <= k; ++i)
        {
            ASSERT_EQ(sim.mBoard.Undo(), GameBoard::UndoResult::Done);
            EXPECT_EQ(Dump(sim), atDrop[n - i]) << "after undo " << i;
        }
        EXPECT_EQ(sim.mModel.mUndosUsed, k);
        EXPECT_EQ(sim.mBoard.UndoDepth(), static_cast<std::size_t>(n - k));
        // The same drops again make the same game. The state taken back to is the moment of
        // the drop, so a swap made before it is already in the preview row.
        for (int i = n - k; i < n; ++i)
        {
            PlayerMove move = line[i];
            if (i == n - k)
                move.swap = false;
            PlayDumped(sim, move);
        }
        EXPECT_EQ(Dump(sim), end);
    }
}

TEST(PuzzleUndo, RefusedWhileBlocksMoveAndWithNothingToTakeBack)
{
    const auto stages = ShippedPuzzles();
    ASSERT_FALSE(stages.empty());
    LevelSimulation sim(stages[0], Puzzle, 3);
    sim.Settle();
    EXPECT_EQ(sim.mBoard.Undo(), GameBoard::UndoResult::Nothing);
    ASSERT_TRUE(sim.mBoard.Drop());
    sim.mBoard.FixedUpdate(); // the pair is on its way down
    const std::string falling = Dump(sim);
    EXPECT_EQ(sim.mBoard.Undo(), GameBoard::UndoResult::Busy);
    EXPECT_EQ(Dump(sim), falling);
    EXPECT_EQ(sim.mModel.mUndosUsed, 0);
    sim.Settle();
    EXPECT_EQ(sim.mBoard.Undo(), GameBoard::UndoResult::Done);

    // Arcade keeps no undo.
    Well arcade(MakeLevel(kEmpty));
    ASSERT_TRUE(arcade.board.Drop());
    for (int i = 0; i < 600; ++i)
        arcade.board.FixedUpdate();
    EXPECT_EQ(arcade.board.Undo(), GameBoard::UndoResult::Nothing);
}

TEST(PuzzleHint, FollowedToTheEndWinsFromPositionsOfSeveralStages)
{
    const auto stages = ShippedPuzzles();
    ASSERT_GE(stages.size(), 4u);
    // Stages across the series (not the largest: the budget test has that one), each from its
    // start and from one drop into a winning line.
    const std::size_t count = stages.size();
    const std::size_t picks[] = {1, count / 3, count / 2, (2 * count) / 3};
    int positionsTried = 0;
    for (std::size_t index : picks)
        for (int dropsPlayed : {0, 1})
        {
            const LevelRecord& level = stages[index];
            if (dropsPlayed >= level.limit)
                continue;
            SCOPED_TRACE("stage " + std::to_string(index + 1) + " after " + std::to_string(dropsPlayed) +
                         " drops");
            LevelSimulation sim(level, Puzzle, 5);
            sim.Settle();
            if (dropsPlayed > 0)
            {
                const PuzzleSolver::Result solved = PuzzleSolver::Solve(level);
                ASSERT_TRUE(solved.solvable);
                ASSERT_TRUE(sim.Play(solved.solution.front()));
            }
            // Ask for a hint before every drop and play what it says, as a player would.
            for (int guard = 0; sim.mBoard.mResult == 0 && guard < level.limit; ++guard)
            {
                const PuzzleSolver::FromResult hint = PuzzleSolver::SolveFrom(sim, {});
                ASSERT_EQ(hint.outcome, PuzzleSolver::Outcome::Win);
                ASSERT_EQ(static_cast<int>(hint.solution.size()), sim.mModel.mMovesLeft);
                ASSERT_TRUE(sim.Play(hint.solution.front()));
            }
            sim.Settle();
            EXPECT_EQ(sim.mBoard.mResult, 2);
            ++positionsTried;
        }
    EXPECT_GE(positionsTried, 6);
}

TEST(PuzzleHint, SaysSoWhenNoWinIsLeft)
{
    // One red block and nothing but cyan pieces to drop: it can never go.
    const std::vector<std::string> cyan(11, "CCCCCC");
    Well well(MakeLevel({"R....."}, cyan, 2), Puzzle);
    LevelSimulation sim(well.board, well.model, well.rng);
    const PuzzleSolver::FromResult hint = PuzzleSolver::SolveFrom(sim, {});
    EXPECT_EQ(hint.outcome, PuzzleSolver::Outcome::NoWin);
    EXPECT_TRUE(hint.solution.empty());
    EXPECT_GT(hint.positions, 0);

    // A shipped stage gone wrong: every drop spent off the winning line (or a loss) leaves none.
    const auto stages = ShippedPuzzles();
    const LevelRecord& level = stages[0];
    LevelSimulation lost(level, Puzzle, 5);
    lost.Settle();
    const PuzzleSolver::Result solved = PuzzleSolver::Solve(level);
    ASSERT_TRUE(solved.solvable);
    // Any first move other than a winning one that leaves no win: try them all, find one.
    bool found = false;
    for (int column = 0; column < 5 && !found; ++column)
        for (bool swap : {false, true})
        {
            LevelSimulation trial(lost);
            if (!trial.Play({column, swap}))
                continue;
            const PuzzleSolver::FromResult after = PuzzleSolver::SolveFrom(trial, {});
            if (after.outcome == PuzzleSolver::Outcome::NoWin)
            {
                found = true;
                break;
            }
            EXPECT_EQ(after.outcome, PuzzleSolver::Outcome::Win);
        }
    EXPECT_TRUE(found) << "every first move of stage 1 still wins";
}

TEST(PuzzleHint, StopsAtItsBudgetOrWhenCancelledOnTheLargestStage)
{
    const auto stages = ShippedPuzzles();
    ASSERT_FALSE(stages.empty());
    const LevelRecord& level = stages[LargestStage(stages)];
    LevelSimulation start(level, Puzzle, 9);

    PuzzleSolver::Limits limits;
    limits.maxPositions = 300;
    const PuzzleSolver::FromResult budget = PuzzleSolver::SolveFrom(start, limits);
    EXPECT_EQ(budget.outcome, PuzzleSolver::Outcome::OutOfBudget);
    EXPECT_EQ(budget.positions, 300);

    std::atomic<bool> cancel{true};
    limits.maxPositions = 0;
    limits.cancel = &cancel;
    const PuzzleSolver::FromResult cancelled = PuzzleSolver::SolveFrom(start, limits);
    EXPECT_EQ(cancelled.outcome, PuzzleSolver::Outcome::Cancelled);
    EXPECT_EQ(cancelled.positions, 0);

    // The game's searcher on its own thread: a clock budget already spent stops it as out of
    // budget; a cancel stops it and leaves it idle.
    HintSearch search;
    search.Start(start.mBoard, start.mModel, start.mRandom, 0, std::chrono::milliseconds(0));
    HintSearch::State state;
    while ((state = search.Poll()) == HintSearch::State::Thinking)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(state, HintSearch::State::Done);
    const PuzzleSolver::FromResult timed = search.Take();
    EXPECT_EQ(timed.outcome, PuzzleSolver::Outcome::OutOfBudget);
    EXPECT_EQ(search.Poll(), HintSearch::State::Idle);
    search.Start(start.mBoard, start.mModel, start.mRandom, 0, std::chrono::hours(1));
    EXPECT_EQ(search.Cancel(), HintSearch::Stopped::Search);
    EXPECT_EQ(search.Poll(), HintSearch::State::Idle);
    EXPECT_EQ(search.Cancel(), HintSearch::Stopped::Nothing);
    // Finished but not yet taken when the player moves: the answer is dropped, and said so (the
    // game clears its "thinking" cue on it).
    search.Start(start.mBoard, start.mModel, start.mRandom, 0, std::chrono::milliseconds(0));
    while (search.Poll() == HintSearch::State::Thinking)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(search.Cancel(), HintSearch::Stopped::Answer);
    EXPECT_EQ(search.Poll(), HintSearch::State::Idle);
}

TEST(PuzzleHint, TheGamesSearcherAnswersFromItsLineWhileThePlayerFollowsIt)
{
    const auto stages = ShippedPuzzles();
    // A stage of a few drops, so the first search is quick.
    std::size_t pick = 0;
    for (std::size_t i = 0; i < stages.size(); ++i)
        if (stages[i].limit >= 3)
        {
            pick = i;
            break;
        }
    LevelSimulation sim(stages[pick], Puzzle, 2);
    sim.Settle();
    const auto ask = [](HintSearch& search, const LevelSimulation& at)
    {
        search.Start(at.mBoard, at.mModel, at.mRandom, 0, std::chrono::hours(1));
        while (search.Poll() == HintSearch::State::Thinking)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return search.Take();
    };
    HintSearch search;
    const PuzzleSolver::FromResult first = ask(search, sim);
    ASSERT_EQ(first.outcome, PuzzleSolver::Outcome::Win);
    EXPECT_GT(first.positions, 0);
    ASSERT_TRUE(sim.Play(first.solution.front()));
    const PuzzleSolver::FromResult next = ask(search, sim);
    ASSERT_EQ(next.outcome, PuzzleSolver::Outcome::Win);
    EXPECT_EQ(next.positions, 0); // no search: the position lies on the line found before
    ASSERT_EQ(next.solution.size() + 1, first.solution.size());
    EXPECT_EQ(next.solution.front().column, first.solution[1].column);
    EXPECT_EQ(next.solution.front().swap, first.solution[1].swap);
}
