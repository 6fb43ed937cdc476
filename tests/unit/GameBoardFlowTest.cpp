// The flow of a level on the well: start, drops, the Arcade clock, results, unlocking and saving.
#include "GameBoardFixture.h"
#include "GameClasses/LevelSimulation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace KV;
using namespace KV::test;

namespace
{
// Keeps the order of the events, so that everything one update raised can be compared with an
// expected list.
std::vector<BoardEventType> Types(const std::vector<BoardEvent>& events)
{
    std::vector<BoardEventType> out;
    for (const auto& e : events)
        out.push_back(e.mType);
    return out;
}
} // namespace

TEST(GameBoardFlow, TickTockStartsAtTheTickFromSixToFiveOnly)
{
    // The well is empty, so none of the 5 blocks to destroy can ever be counted and the game has
    // to end by its clock of 8.
    Well w(MakeLevel(kEmpty, {}, 8, 5));
    int tickAt = -1, ticks = 0, updates = 0;
    // mResult is 0 while the level is undecided, then 1 for lost or 2 for won. The cap of 2000,
    // well above the 968 updates expected, makes a clock that never runs out fail the test instead
    // of hanging it.
    while (w.board.mResult == 0 && updates < 2000)
    {
        // The event is raised by the very update that lowers the clock, so the old value has to be
        // read first: before is 6 when mTimeLeft already shows 5.
        const int before = w.model.mTimeLeft;
        w.board.FixedUpdate();
        ++updates;
        for (auto t : Types(w.board.TakeEvents()))
            if (t == BoardEventType::TickTock)
            {
                ++ticks;
                tickAt = before;
                EXPECT_EQ(w.model.mTimeLeft, 5);
            }
    }
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(tickAt, 6);
    // Eight ticks of 121 fixed updates each (the clock must show more than 1000 ms).
    EXPECT_EQ(updates, 8 * 121);
    EXPECT_EQ(w.board.mResult, 1);
    EXPECT_EQ(w.Count(GameLost), 1);
}

TEST(GameBoardFlow, ArcadeResults)
{
    struct Case
    {
        const char* name;
        int destroy;
        bool lastBlockDiesAsClockRunsOut;
        int result;
    } cases[] = {{"nothing to destroy wins at once", 0, false, 2},
                 {"last block dies in the update the clock reaches 0", 1, true, 2},
                 {"clock reaches 0 with blocks left", 2, true, 1}};
    for (const auto& c : cases)
    {
        Well w(MakeLevel(kEmpty, {}, 1, c.destroy));
        if (c.lastBlockDiesAsClockRunsOut)
        {
            // A top of 500 is row 10, so the block already rests on the floor. Its death delay of
            // 0.001 s is shorter than one step of 1/120 s, so it is gone within the single update
            // below. With 1 to destroy the count reaches 0 and the win beats the expired clock;
            // with 2, one is left and the level is lost.
            Block& b = w.Add(TypeRed, 0, 500.f, 0.f);
            b.mDying = true;
            b.mDeathDelay = 0.001f;
            w.board.mTimerUpdates = 120; // the next update ticks the last second away
        }
        w.board.FixedUpdate();
        EXPECT_EQ(w.model.mTimeLeft, c.lastBlockDiesAsClockRunsOut ? 0 : 1) << c.name;
        EXPECT_EQ(w.board.mResult, c.result) << c.name;
        EXPECT_EQ(w.Count(c.result == 2 ? GameWon : GameLost), 1) << c.name;
        // A decided result is never posted again nor turned round.
        w.model.mDestroyLeft = 0;
        // With nothing left to destroy, a level still undecided would now be won. A lost one must
        // stay lost, and a won one must not post GameWon a second time.
        w.board.FixedUpdate();
        EXPECT_EQ(w.board.mResult, c.result) << c.name;
        EXPECT_EQ(w.Count(GameWon) + w.Count(GameLost), 1) << c.name;
    }
}

// A destroy count of 0 wins on the first update, which gives a finished level without playing one.
TEST(GameBoardFlow, RestartAfterAResultPlaysTheLevelAgain)
{
    Well w(MakeLevel({"RRR..."}, {}, 1, 0));
    w.board.FixedUpdate();
    ASSERT_EQ(w.board.mResult, 2);
    w.board.HandleResult();
    w.model.mShownScore = 500;
    w.board.Restart();
    EXPECT_EQ(w.board.mResult, 0);
    EXPECT_EQ(w.model.mShownScore, 0);
    // Three reds in a row are too few to match, so the restarted board must hold all three again.
    EXPECT_EQ(w.board.mBlocks.size(), 3u);
    w.board.FixedUpdate();
    EXPECT_EQ(w.board.mResult, 2);
    // The well's message list is not emptied by a restart, so it holds one GameWon from each play.
    EXPECT_EQ(w.Count(GameWon), 2);
}

TEST(GameBoardFlow, PuzzleWithTwoMoves)
{
    struct Case
    {
        const char* spawn;
        int result;
    } cases[] = {{"FFXrcF", 2},  // only fragile, row-clear and bomb pieces: won
                 {"RRRRRR", 1}}; // two red blocks stay in the well: lost
    for (const auto& c : cases)
    {
        // Two equal spawn rows are needed: the bottom one fills the preview and the one above it
        // feeds the queue for the refills. The limit of 2 is the number of moves here. The destroy
        // count stays at its default of 10, which four dropped pieces could not reach, so the
        // Puzzle result does not depend on it.
        Well w(MakeLevel(kEmpty, {c.spawn, c.spawn}, 2), Puzzle);
        w.board.mSelectorColumn = 0;
        EXPECT_TRUE(w.board.Drop());
        w.board.mSelectorColumn = 4;
        EXPECT_TRUE(w.board.Drop());
        EXPECT_EQ(w.model.mMovesLeft, 0);
        // Columns 2 and 3 have had no drop yet, so nothing blocks this pair and the refusal can
        // come from the used-up moves alone. A refused drop makes no sound either, which keeps the
        // count below at 2.
        w.board.mSelectorColumn = 2;
        EXPECT_FALSE(w.board.Drop()) << "the third drop is ignored";
        EXPECT_EQ(w.Count(SoundDrop), 2);
        for (int i = 0; i < 1000 && w.board.mResult == 0; ++i)
            w.board.FixedUpdate();
        EXPECT_EQ(w.board.mResult, c.result) << c.spawn;
    }
}

TEST(GameBoardFlow, PiecesAfterTheScriptAreRandomEnabledColoursOrFragile)
{
    struct Case
    {
        const char* colours;
        // With no colour enabled there is nothing to choose from, and fragile pieces are made
        // instead.
        int onlyType;
    } cases[] = {{"Y", TypeYellow}, {"", TypeFragile}};
    for (const auto& c : cases)
    {
        Well w(MakeLevel(kEmpty, {}, 30, 0, c.colours), Puzzle);
        w.board.mQueueIndex = 60; // the 60 scripted pieces are used up
        for (int i = 0; i < 5; ++i)
        {
            w.board.mSelectorColumn = i % 5;
            ASSERT_TRUE(w.board.Drop());
            // Neighbouring drops share a column (0 and 1, then 1 and 2), so each pair gets one
            // second to fall clear of the top; otherwise the next drop could be refused as
            // blocked.
            for (int k = 0; k < 120; ++k)
                w.board.PhysicsStep();
        }
        for (const auto& b : w.board.mBlocks)
            EXPECT_EQ(b->mType, c.onlyType) << c.colours;
        // Yellow blocks may have matched and vanished from the well by now, but the preview is
        // refilled after each drop and still shows what the generator makes.
        for (const auto& p : w.board.mPreview)
            EXPECT_EQ(p->mType, c.onlyType) << c.colours;
    }
}

TEST(GameBoardFlow, WinUnlocksTheNextLevelAndSaves)
{
    ScratchDir dir;
    struct Case
    {
        const char* name;
        int mode;
        int index;
        int unlockedBefore;
        // The unlocked value is the index of the newest open level, counted from 0. Winning that
        // level raises it by one, so the last of three levels takes it from 2 to 3, one past the
        // end. Winning an earlier level leaves it alone, and HandleResult then returns false.
        int unlockedAfter;
        bool advanced;
    } cases[] = {{"arcade, newest level", Arcade, 0, 0, 1, true},
                 {"arcade, earlier level", Arcade, 0, 2, 2, false},
                 {"arcade, last level", Arcade, 2, 2, 3, true},
                 {"puzzle, newest level", Puzzle, 1, 1, 2, true}};
    for (const auto& c : cases)
    {
        // A file left by the previous case could otherwise pass for this case's save.
        std::remove("savegame.kvs");
        Well w(std::vector<LevelRecord>(3, MakeLevel(kEmpty)), c.mode, c.index);
        w.model.mSaveData = std::make_unique<SaveData>();
        // A plain pointer to the object mSaveData owns, so both names refer to the same progress.
        w.model.mSaveTarget = w.model.mSaveData.get();
        w.model.ResetProgress();
        w.model.mSaveData->name = "savegame";
        Progress& p = *w.model.mSaveData->progress;
        p.tutorialArcadeShown = p.tutorialPuzzleShown = 1;
        (c.mode == Arcade ? p.unlockedArcade : p.unlockedPuzzle) = static_cast<uint16_t>(c.unlockedBefore);
        // The win is set by hand, so HandleResult is tested without playing the level.
        w.board.mResult = 2;
        EXPECT_EQ(w.board.HandleResult(), c.advanced) << c.name;
        EXPECT_TRUE(w.board.mResultShown);
        EXPECT_EQ(c.mode == Arcade ? p.unlockedArcade : p.unlockedPuzzle, c.unlockedAfter) << c.name;
        // The save is written in every case.
        SaveData loaded;
        // Reading the file back shows that the counter was raised before the save was written, not
        // just in memory.
        ASSERT_TRUE(SaveManager::Decode(ReadFile("savegame.kvs"), loaded)) << c.name;
        EXPECT_EQ(c.mode == Arcade ? loaded.progress->unlockedArcade : loaded.progress->unlockedPuzzle,
                  c.unlockedAfter);
    }
    // A lost level changes and saves nothing.
    std::remove("savegame.kvs");
    Well lost(MakeLevel(kEmpty));
    lost.model.mSaveData = std::make_unique<SaveData>();
    lost.model.mSaveTarget = lost.model.mSaveData.get();
    lost.model.ResetProgress();
    lost.board.mResult = 1;
    EXPECT_FALSE(lost.board.HandleResult());
    EXPECT_EQ(lost.model.mSaveData->progress->unlockedArcade, 0);
    EXPECT_FALSE(boost::filesystem::exists("savegame.kvs"));
}

TEST(GameBoardFlow, TutorialIsTriggeredOnceSavedAndPausesTheWell)
{
    ScratchDir dir;
    Well w(MakeLevel({"R....."}), Puzzle);
    w.model.mSaveData = std::make_unique<SaveData>();
    w.model.mSaveTarget = w.model.mSaveData.get();
    w.model.ResetProgress();
    w.model.mSaveData->name = "savegame";
    // This block is in the air with a speed of 200, so any update that is not paused would visibly
    // move it.
    w.Add(TypeCyan, 3, 0.f, 200.f);
    w.board.FixedUpdate();
    EXPECT_EQ(Types(w.board.TakeEvents()), std::vector<BoardEventType>{BoardEventType::TutorialDue});
    EXPECT_TRUE(w.board.mPaused);
    EXPECT_EQ(w.model.mSaveData->progress->tutorialPuzzleShown, 1);
    EXPECT_EQ(ReadFile("savegame.kvs").size(), 20u);
    // Paused: nothing falls.
    w.board.FixedUpdate();
    // Still exactly 0 after two updates: the one that raised the tutorial moved nothing either.
    EXPECT_FLOAT_EQ(w.board.mBlocks.back()->mRect.top, 0.f);
    w.board.mPaused = false;
    w.board.FixedUpdate();
    EXPECT_GT(w.board.mBlocks.back()->mRect.top, 0.f);
    // The shown flag is set by now, so the trigger does not fire again.
    EXPECT_FALSE(w.board.TutorialTrigger());
}

TEST(GameBoardFlow, NoLevelToStartLeavesAnInertWell)
{
    struct Case
    {
        int mode;
        int index;
        // In turn: Puzzle without any Puzzle levels, an index one past the last level, an empty
        // level list, and a mode that does not exist.
        std::size_t arcadeLevels;
    } cases[] = {{Puzzle, 0, 3}, {Arcade, 3, 3}, {Arcade, 0, 0}, {7, 0, 1}};
    for (const auto& c : cases)
    {
        // Where there are levels, the constructor starts a valid one with three blocks. The
        // failing StartLevel below therefore also has to clear what an earlier level left behind.
        Well w(std::vector<LevelRecord>(c.arcadeLevels, MakeLevel({"RRR..."})), Arcade, 0);
        w.model.mGameMode = c.mode;
        w.model.mLevelIndex = c.index;
        if (c.mode == 7)
            w.model.mCurrentLevel = nullptr;
        EXPECT_FALSE(w.board.StartLevel());
        EXPECT_TRUE(w.board.mBlocks.empty());
        EXPECT_FALSE(w.board.Drop());
        // Enough updates for four clock ticks of 121 each, so a clock or a result test still
        // running would have its chance to show.
        for (int i = 0; i < 600; ++i)
            w.board.FixedUpdate();
        EXPECT_EQ(w.board.mResult, 0);
        EXPECT_TRUE(w.messages.empty());
    }
}

TEST(GameBoardFlow, ReplayOfScriptedMovesIsExact)
{
    // Random pieces (no spawn script) and a seeded generator: the same moves give the same game.
    const LevelRecord level = MakeLevel({"..M...", "Y.R.CF", "RYCCOF"}, {}, 90, 30, "RCYO");
    // Each column from 0 to 4 comes up twice, once with each value of the flag.
    const PlayerMove moves[] = {{0, false}, {2, true},  {4, false}, {1, true},  {3, false},
                                {0, true},  {2, false}, {4, true},  {1, false}, {3, true}};
    // Every call builds its own simulation from the same level and seed, so nothing carries over
    // between runs. The results are returned as values because the simulation ends with the call.
    auto play = [&]()
    {
        LevelSimulation sim(level, Arcade, 1234);
        sim.Settle();
        for (const auto& m : moves)
            sim.Play(m);
        sim.Settle();
        return std::make_tuple(sim.StateKey(), sim.mModel.mScore, sim.mModel.mDestroyLeft,
                               sim.mModel.mTimeLeft, sim.mBoard.mResult, sim.mUpdates);
    };
    const auto first = play();
    // Equal runs would prove little if no piece had ever matched.
    EXPECT_GT(std::get<1>(first), 0) << "the script should destroy something";
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(play(), first);
    // A copy taken mid-game plays on exactly like the original.
    LevelSimulation a(level, Arcade, 99);
    a.Settle();
    a.Play({1, false});
    // The copy needs its own generator state, model and well. All moves are played on a before b
    // gets its first, so anything the two still shared would already have advanced and their
    // states would differ.
    LevelSimulation b(a);
    for (auto* sim : {&a, &b})
        for (const auto& m : moves)
            sim->Play(m);
    EXPECT_EQ(a.StateKey(), b.StateKey());
    EXPECT_EQ(a.mModel.mScore, b.mModel.mScore);
}
