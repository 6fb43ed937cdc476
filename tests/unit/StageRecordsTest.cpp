// Personal records and star goals: what a win earns, what beats a record, the records file
// written and read back, a damaged file set aside without stopping play, and the save game's
// bytes unchanged beside it.
#include "GameClasses/StageRecords.h"
#include "GameClasses/GameModel.h"
#include "GameClasses/StarGoals.h"
#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "Classes/RecordsFile.h"
#include "GameBoardFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace KV;
using namespace KV::test;

namespace
{
StageResult Result(int mode, int index, int score, int timeLeft, int limit, int undos = 0, int hints = 0)
{
    StageResult r;
    r.mode = mode;
    r.index = index;
    r.score = score;
    r.timeLeft = timeLeft;
    r.limit = limit;
    r.undos = undos;
    r.hints = hints;
    return r;
}
} // namespace

TEST(StageRecords, StarsByTimeLeftOrHelpTaken)
{
    struct Case
    {
        StageResult result;
        int stars;
    } cases[] = {
        {Result(Arcade, 0, 0, 30, 60), 3},     {Result(Arcade, 0, 0, 29, 60), 2},
        {Result(Arcade, 0, 0, 12, 60), 2},     {Result(Arcade, 0, 0, 11, 60), 1},
        {Result(Arcade, 0, 0, 0, 60), 1},      {Result(Puzzle, 0, 0, 0, 3), 3},
        {Result(Puzzle, 0, 0, 0, 3, 1), 2},    {Result(Puzzle, 0, 0, 0, 3, 2), 1},
        {Result(Puzzle, 0, 0, 0, 3, 0, 1), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageRecords::Stars(c.result), c.stars)
            << (c.result.mode == Arcade ? "arcade" : "puzzle") << " time " << c.result.timeLeft << " undos "
            << c.result.undos << " hints " << c.result.hints;
}

TEST(StageRecords, ArcadeStarsByTheStagesOwnGoals)
{
    struct Case
    {
        int timeLeft;
        int stars;
    } cases[] = {{9, 3}, {5, 3}, {4, 2}, {2, 2}, {1, 1}, {0, 1}};
    for (const Case& c : cases)
    {
        StageResult r = Result(Arcade, 29, 0, c.timeLeft, 64);
        r.threeStarTime = 5;
        r.twoStarTime = 2;
        EXPECT_EQ(StageRecords::Stars(r), c.stars) << "time left " << c.timeLeft;
    }
    // The game hands the stage's goals to a win: 5 s left of 64 is three stars here, one by
    // the share of the clock.
    GameModel model;
    LevelRecord stage;
    stage.limit = 64;
    model.UseLevels({stage}, {});
    model.mGameMode = Arcade;
    model.mCurrentLevel = model.GetLevel(Arcade, 0);
    model.mStarGoals.mArcade[0] = ArcadeStarGoal{5, 2};
    model.mTimeLeft = 5;
    model.RecordWin();
    EXPECT_EQ(model.mLastUpdate.stars, 3);
    model.mStarGoals.mArcade.clear();
    model.RecordWin();
    EXPECT_EQ(model.mLastUpdate.stars, 1);

    // A goal set from a wide margin asks for about what the shares of the clock did.
    const ArcadeStarGoal first = StarGoals::FromScriptedMargin(55.2);
    EXPECT_EQ(first.three, 28);
    EXPECT_EQ(first.two, 11);
    // A margin of a second or two still leaves three distinct steps.
    const ArcadeStarGoal thin = StarGoals::FromScriptedMargin(1.0);
    EXPECT_EQ(thin.two, 1);
    EXPECT_EQ(thin.three, 2);
}

TEST(StageRecords, StarGoalsFileReadAndRefused)
{
    StarGoals goals;
    std::string why;
    ASSERT_TRUE(goals.Decode("# comment\r\narcade 1 28 11\r\n\n  arcade 30 4 2\n", why)) << why;
    ASSERT_EQ(goals.mArcade.size(), 2u);
    EXPECT_EQ(goals.Arcade(29)->three, 4);
    EXPECT_EQ(goals.Arcade(0)->two, 11);
    EXPECT_EQ(goals.Arcade(1), nullptr);
    StarGoals again;
    ASSERT_TRUE(again.Decode(goals.Encode(), why)) << why;
    EXPECT_EQ(again.Encode(), goals.Encode());

    const std::string refused[] = {
        "arcade 1 28\n",        "puzzle 1 3 2\n",     "arcade 0 28 11\n", "arcade 1 10 11\n",
        "arcade 1 5 0\n",       "arcade 1 -5 2\n",    "arcade x 5 2\n",   "arcade 1 5 2\narcade 1 6 2\n",
        "arcade 1 9999999 2\n",
    };
    for (const std::string& text : refused)
    {
        EXPECT_FALSE(goals.Decode(text, why)) << text;
        EXPECT_EQ(goals.mArcade.size(), 2u) << "a refused file leaves the goals alone: " << text;
    }
}

TEST(StageRecords, ShippedStarGoalsLeaveThreeStarsWithinReachOnEveryStage)
{
    GameModel model;
    model.LoadLevels(BuiltDataDir() + "/levels.dat");
    const int stages = model.GetLevelCount(Arcade);
    ASSERT_EQ(static_cast<int>(model.mStarGoals.mArcade.size()), stages);
    for (int i = 0; i < stages; ++i)
    {
        const ArcadeStarGoal* goal = model.mStarGoals.Arcade(i);
        ASSERT_NE(goal, nullptr) << "stage " << i + 1;
        EXPECT_LT(goal->three, model.GetLevel(Arcade, i)->limit) << "stage " << i + 1;
        EXPECT_GT(goal->three, goal->two) << "stage " << i + 1;
    }
    // The last stage, where the scripted player keeps about a seventh of its clock, still gives
    // three stars below the half of it a fixed share asked for.
    EXPECT_LT(model.mStarGoals.Arcade(stages - 1)->three * 2, model.GetLevel(Arcade, stages - 1)->limit);

    // Without the file (levels of their own elsewhere) stars go by the clock again, silently;
    // a damaged file does the same and says so in the log.
    ScratchDir dir;
    std::ostringstream log;
    GameModel bare;
    bare.mLevelLog = &log;
    bare.LoadLevels("levels.dat");
    EXPECT_TRUE(bare.mStarGoals.mArcade.empty());
    EXPECT_EQ(log.str().find("LoadStarGoals"), std::string::npos) << log.str();
    WriteFile("stargoals.txt", "arcade 1 28 11\narcade 2 oops\n");
    GameModel damaged;
    damaged.mLevelLog = &log;
    damaged.LoadLevels("levels.dat");
    EXPECT_TRUE(damaged.mStarGoals.mArcade.empty());
    EXPECT_NE(log.str().find("LevelManager::LoadStarGoals() Damaged star goals file stargoals.txt (line 2: "),
              std::string::npos)
        << log.str();
}

TEST(StageRecords, AWinSetsOrBeatsTheRecordAndAWorseOneKeepsIt)
{
    StageRecords records;
    StageRecords::Update first = records.Submit(Result(Arcade, 2, 1000, 20, 60));
    EXPECT_FALSE(first.hadRecord);
    EXPECT_TRUE(first.improved);
    EXPECT_EQ(first.stars, 2);

    StageRecords::Update worse = records.Submit(Result(Arcade, 2, 900, 10, 60));
    EXPECT_TRUE(worse.hadRecord);
    EXPECT_FALSE(worse.improved);
    EXPECT_EQ(records.Find(Arcade, 2)->score, 1000);

    // A faster run with fewer points still beats the time, and the stars go up with it.
    StageRecords::Update faster = records.Submit(Result(Arcade, 2, 800, 40, 60));
    EXPECT_TRUE(faster.improved);
    EXPECT_EQ(faster.before.timeLeft, 20);
    const StageRecord* a = records.Find(Arcade, 2);
    EXPECT_EQ(a->score, 1000);
    EXPECT_EQ(a->timeLeft, 40);
    EXPECT_EQ(a->stars, 3);

    records.Submit(Result(Puzzle, 0, 500, 0, 2, 0, 1));
    EXPECT_FALSE(records.Find(Puzzle, 0)->clean);
    EXPECT_TRUE(records.Submit(Result(Puzzle, 0, 500, 0, 2)).improved); // first clean solve
    EXPECT_TRUE(records.Find(Puzzle, 0)->clean);
    EXPECT_EQ(records.Find(Puzzle, 0)->stars, 3);
    EXPECT_EQ(records.Find(Arcade, 0), nullptr);
}

TEST(StageRecords, FileWrittenAndReadBack)
{
    ScratchDir dir;
    StageRecords records;
    records.Submit(Result(Arcade, 0, 1200, 34, 60));
    records.Submit(Result(Puzzle, 4, 850, 0, 3, 1));
    ASSERT_TRUE(RecordsFile::Save("records.kvs", records, nullptr));
    EXPECT_EQ(ReadFile("records.kvs"), "tilvan records\nversion=1\narcade 1 score=1200 time=34 "
                                       "stars=3\npuzzle 5 score=850 clean=0 stars=2\n");

    StageRecords loaded;
    ASSERT_TRUE(RecordsFile::Load("records.kvs", loaded, nullptr));
    ASSERT_EQ(loaded.mStages.size(), 2u);
    EXPECT_EQ(loaded.Find(Arcade, 0)->timeLeft, 34);
    EXPECT_EQ(loaded.Find(Puzzle, 4)->score, 850);
    EXPECT_EQ(loaded.Encode(), records.Encode());

    StageRecords none;
    EXPECT_TRUE(RecordsFile::Load("missing.kvs", none, nullptr)); // no file yet: no records, no error
    EXPECT_TRUE(none.mStages.empty());
}

TEST(StageRecords, DamagedFileIsSetAsideAndLogged)
{
    const std::string good = "tilvan records\nversion=1\narcade 1 score=1200 time=34 stars=2\n";
    const std::string damaged[] = {
        std::string("\0\x01garbage", 9),
        "tilvan records\n",                                             // no version
        "tilvan records\nversion=2\narcade 1 score=1 time=1 stars=1\n", // a version this game cannot read
        good + "arcade 2 score=12",                                     // cut off mid-line
        good + "arcade 2 score=-5 time=1 stars=1\n",
        good + "puzzle 1 score=5 clean=1 stars=4\n",
        good + "arcade 0 score=5 time=1 stars=1\n",
    };
    for (const std::string& text : damaged)
    {
        ScratchDir dir;
        WriteFile("records.kvs", text);
        {
            Core core(0, nullptr);
            GameCore model;
            model.Init(&core); // loads the records: play goes on with none
            EXPECT_TRUE(model.mRecords.mStages.empty());
        }
        EXPECT_FALSE(boost::filesystem::exists("records.kvs"));
        EXPECT_EQ(ReadFile("records.kvs.bad"), text);
        EXPECT_NE(ReadFile("log.txt").find("RecordsFile::Load() Damaged records file ("), std::string::npos);
    }
}

TEST(StageRecords, AWonStageWritesRecordsAndLeavesTheSaveFormatAlone)
{
    ScratchDir dir;
    Core core(0, nullptr);
    GameCore model;
    model.Init(&core);
    model.ResetProgress();
    model.mSaveData->name = "savegame";
    model.mSaveData->progress->tutorialPuzzleShown = 1;
    // Two cyan pieces on two cyan blocks: one drop clears the well.
    const std::vector<std::string> cyan(11, "CCCCCC");
    const LevelRecord level = MakeLevel({"..CC.."}, cyan, 1);
    model.UseLevels({}, {level});
    model.mGameMode = Puzzle;
    model.mLevelIndex = 0;
    std::mt19937 rng(1);
    GameBoard board(&model, &rng, nullptr);
    board.StartLevel();
    ASSERT_TRUE(board.Drop());
    for (int i = 0; i < 3000 && board.mResult == 0; ++i)
        board.FixedUpdate();
    ASSERT_EQ(board.mResult, 2);
    EXPECT_TRUE(board.HandleResult());

    ASSERT_TRUE(model.mHasLastUpdate);
    EXPECT_EQ(model.mLastUpdate.stars, 3);
    EXPECT_EQ(ReadFile("records.kvs"), "tilvan records\nversion=1\npuzzle 1 score=" +
                                           std::to_string(model.mScore) + " clean=1 stars=3\n");
    // The save game: magic, unlocked 0 and 1, tutorials 0 and 1, the name's length and name.
    const std::string save = ReadFile("savegame.kvs");
    EXPECT_EQ(save, std::string("KVS\0\0\0\1\0\0\1\x08\0savegame", 20));

    // A second start reads them back, ready for the level selection.
    GameCore again;
    again.Init(&core);
    ASSERT_NE(again.mRecords.Find(Puzzle, 0), nullptr);
    EXPECT_TRUE(again.mRecords.Find(Puzzle, 0)->clean);
}
