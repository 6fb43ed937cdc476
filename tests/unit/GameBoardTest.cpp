// The rules of the well on small hand-made boards: falling, landing, matching, scoring and the
// flow of a level, all headless and driven one fixed update at a time.
#include "GameClasses/GameBoard.h"
#include "Classes/GameCore.h"
#include "GameBoardFixture.h"
#include "GameClasses/LevelSource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace KV;
using namespace KV::test;

TEST(GameBoard, BlockFactorySetsKindsAndSequences)
{
    Well w(MakeLevel(kEmpty));
    struct Case
    {
        int type;
        int kind;
        std::vector<std::string> sequences;
    } cases[] = {{0, Colour, {"death", "flash", "glow", "idle"}},
                 {4, Fragile, {}},
                 {5, Metal, {}},
                 {6, RowClear, {"arrows", "death", "flash", "glow", "idle"}},
                 {9, Bomb, {"death", "flash", "glow", "idle", "warning"}}};
    for (const auto& c : cases)
    {
        auto b = w.board.CreateBlock(c.type, Colour);
        EXPECT_EQ(b->mKind, c.kind) << "type " << c.type;
        std::vector<std::string> names;
        for (const auto& s : b->mAnimation->Sequences())
            names.push_back(s.first);
        EXPECT_EQ(names, c.sequences) << "type " << c.type;
        EXPECT_EQ(b->mAnimation->IsPlaying(), !c.sequences.empty());
        EXPECT_GE(b->mPulseInterval, 1500u);
        EXPECT_LE(b->mPulseInterval, 33000u);
    }
    EXPECT_EQ(BlockMatchColour(9), 2); // a yellow bomb matches yellow
    EXPECT_STREQ(BlockTextureKey(10), "block_anim_11");
    Block b;
    b.mRect = sf::FloatRect(150.f, 499.9f, 50.f, 50.f);
    EXPECT_EQ(b.Column(), 3);
    EXPECT_EQ(b.Row(), 9);
}

TEST(GameBoard, LevelBlockTypesCoverEveryPieceTheLevelCanMakeAndNoMore)
{
    // The gameplay screen decodes only these sheets: a type missing here would be drawn from a
    // freed sheet, one too many costs memory.
    struct Case
    {
        std::vector<std::string> board, spawn;
        std::string colours;
        std::vector<int> expected;
    } cases[] = {
        {{"RC...."}, {}, "RC", {TypeRed, TypeCyan}},
        {{"r....M", "X....."}, {"c....."}, "Y", {TypeYellow, TypeMetal, TypeRowClear, TypeRedBomb, TypeCyanBomb}},
        {{}, {}, "", {TypeFragile}},
        {{"F....."}, {"o....."}, "", {TypeFragile, TypeOrangeBomb}},
    };
    for (const Case& c : cases)
        for (int mode : {Arcade, Puzzle})
        {
            SCOPED_TRACE(c.colours + (mode == Arcade ? " arcade" : " puzzle"));
            const LevelRecord level = MakeLevel(c.board, c.spawn, 60, 10, c.colours);
            const std::array<bool, BlockTypeCount> types = GameBoard::LevelBlockTypes(level);
            std::vector<int> listed;
            for (int t = 0; t < BlockTypeCount; ++t)
                if (types[static_cast<size_t>(t)])
                    listed.push_back(t);
            EXPECT_EQ(listed, c.expected);
            // Played on, drops spread over the columns, into the random pieces: nothing outside
            // the list shows up.
            Well w(level, mode);
            std::vector<bool> seen(BlockTypeCount, false);
            const auto look = [&]
            {
                for (const auto& piece : w.board.mPreview)
                    if (piece)
                        seen[static_cast<size_t>(piece->mType)] = true;
                for (const auto& b : w.board.mBlocks)
                    seen[static_cast<size_t>(b->mType)] = true;
            };
            look();
            for (int drop = 0; drop < 12; ++drop)
            {
                if (drop % 4 == 0)
                    w.board.MoveLeft();
                else if (drop % 4 == 2)
                    w.board.MoveRight();
                w.board.Drop();
                w.Settle();
                look();
            }
            for (int t = 0; t < BlockTypeCount; ++t)
                EXPECT_TRUE(!seen[static_cast<size_t>(t)] || types[static_cast<size_t>(t)])
                    << "type " << t << " shows but is not listed";
        }
}

TEST(GameBoard, ThreeInARowStayAndAFourthRedMakesAllFourDieTopFirst)
{
    Well w(MakeLevel({"RRR..."}));
    w.Settle();
    ASSERT_EQ(w.board.mBlocks.size(), 3u);
    for (const auto& b : w.board.mBlocks)
        EXPECT_FALSE(b->mDying);

    Block& top = w.Add(TypeRed, 0, 0.f, 200.f);
    int steps = 0;
    while (!top.mDying && steps++ < 300)
        w.board.PhysicsStep();
    ASSERT_TRUE(top.mDying);
    EXPECT_FLOAT_EQ(top.mRect.top, 450.f);
    EXPECT_NEAR(top.mDeathDelay, 9.f / 14.f + 0.6f, 1e-5);
    for (int c = 0; c < 3; ++c)
    {
        Block* b = w.At(c, 10);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->mDying);
        EXPECT_NEAR(b->mDeathDelay, 10.f / 14.f + 0.6f, 1e-5);
    }
    // The top one goes first; the three below follow together.
    std::vector<std::size_t> counts;
    for (int i = 0; i < 200 && !w.board.mBlocks.empty(); ++i)
    {
        const std::size_t before = w.board.mBlocks.size();
        w.board.PhysicsStep();
        if (w.board.mBlocks.size() != before)
            counts.push_back(w.board.mBlocks.size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{3u, 0u}));
    EXPECT_EQ(w.model.mScore, 4 * 50);
    EXPECT_EQ(w.Count(SoundExplosion), 4);
    EXPECT_EQ(w.model.mDestroyLeft, 10 - 4);
}

TEST(GameBoard, LoneRowClearWipesItsRowExceptMetalAfterItsDelay)
{
    Well w(MakeLevel({"C.M.RF"}));
    w.Settle();
    Block& x = w.Add(TypeRowClear, 1, 0.f, 200.f);
    int landed = 0;
    while (!x.mDying && landed++ < 300)
        w.board.PhysicsStep();
    ASSERT_TRUE(x.mDying);
    for (int c : {0, 1, 4, 5})
    {
        Block* b = w.At(c, 10);
        ASSERT_NE(b, nullptr) << c;
        EXPECT_TRUE(b->mDying) << c;
        EXPECT_NEAR(b->mDeathDelay, 10.f / 14.f + 0.55f, 1e-5) << c;
    }
    EXPECT_FALSE(w.At(2, 10)->mDying);
    // (row / 14 + 0.55) / 2 seconds later the row is gone.
    const int expected = static_cast<int>(std::ceil((10.f / 14.f + 0.55f) / (2.f * kDt)));
    int n = 0;
    while (w.board.mBlocks.size() > 1 && n < 400)
    {
        w.board.PhysicsStep();
        ++n;
    }
    EXPECT_NEAR(n, expected, 1);
    ASSERT_EQ(w.board.mBlocks.size(), 1u);
    EXPECT_EQ(w.board.mBlocks[0]->mKind, Metal);
    EXPECT_EQ(w.Count(SoundRowClear), 1);
    EXPECT_FLOAT_EQ(w.board.mBlastStrength, 9.45f);
}

TEST(GameBoard, CyanBombBesideThreeCyanBlastsItsSurroundingsButNotMetal)
{
    Well w(MakeLevel({"..Y.M.", "CCC.R."}));
    w.Settle();
    ASSERT_EQ(w.board.mBlocks.size(), 6u);
    Block& bomb = w.Add(TypeCyanBomb, 3, 0.f, 200.f);
    int n = 0;
    while (!bomb.mDying && n++ < 300)
        w.board.PhysicsStep();
    ASSERT_TRUE(bomb.mDying);
    // Victims of the bomb share the delay of the first scanned free cell, (2, 9): row 9.
    EXPECT_NEAR(bomb.mDeathDelay, 9.f / 14.f + 0.55f, 1e-5);
    EXPECT_TRUE(w.At(4, 10)->mDying); // the red block beside the bomb
    EXPECT_TRUE(w.At(2, 9)->mDying);  // the yellow one above the group
    EXPECT_FALSE(w.At(4, 9)->mDying); // metal is never hit
    w.Settle();
    ASSERT_EQ(w.board.mBlocks.size(), 1u);
    EXPECT_EQ(w.board.mBlocks[0]->mKind, Metal);
    EXPECT_FLOAT_EQ(w.board.mBlocks[0]->mRect.top, 450.f); // metal stays where it was
    EXPECT_EQ(w.Count(SoundBomb), 1);
}

TEST(GameBoard, FragileBlockGoesWithTheGroupThatTouchesIt)
{
    Well w(MakeLevel({"CCCF.F"}));
    w.Settle();
    EXPECT_EQ(w.board.mBlocks.size(), 5u); // three alone do not take the fragile block
    Block& c = w.Add(TypeCyan, 0, 0.f, 200.f);
    int n = 0;
    while (!c.mDying && n++ < 300)
        w.board.PhysicsStep();
    EXPECT_TRUE(w.At(3, 10)->mDying);
    EXPECT_NEAR(w.At(3, 10)->mDeathDelay, 10.f / 14.f + 0.6f, 1e-5);
    EXPECT_FALSE(w.At(5, 10)->mDying); // not touching the group
    w.Settle();
    EXPECT_EQ(w.board.mBlocks.size(), 1u);
    EXPECT_EQ(w.model.mScore, 4 * 50); // fragile blocks score nothing
}

TEST(GameBoard, ScoringPerPass)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> board;
        int score;
        std::size_t left;
    } cases[] = {
        // One group: 4 x 50; metal above stays put after the blocks below it are gone.
        {"one group", {"M.....", "RRRR.."}, 4 * 50, 1},
        // Two groups in the same pass: 100 for each of their colour blocks.
        {"two groups", {"RR....", "RRCCCC"}, 8 * 100, 0},
        // A chain: the cyan block hangs while the reds die, then falls and completes a second
        // group in a later pass, 50 per block in each pass.
        {"chain", {"C.....", "R.....", "RR....", "RCCC.."}, 4 * 50 + 4 * 50, 0},
    };
    for (const auto& c : cases)
    {
        Well w(MakeLevel(c.board));
        EXPECT_GT(w.Settle(), 0) << c.name;
        EXPECT_EQ(w.model.mScore, c.score) << c.name;
        EXPECT_EQ(w.board.mBlocks.size(), c.left) << c.name;
        if (c.left == 1)
        {
            EXPECT_FLOAT_EQ(w.board.mBlocks[0]->mRect.top, 450.f) << c.name;
        }
    }
}

TEST(GameBoard, BlockAboveAGroupHangsBeforeFalling)
{
    Well w(MakeLevel({"CR....", "RR...."}));
    w.Settle();
    Block& red = w.Add(TypeRed, 2, 0.f, 200.f);
    int n = 0;
    while (!red.mDying && n++ < 300)
        w.board.PhysicsStep();
    Block* cyan = w.At(0, 9);
    ASSERT_NE(cyan, nullptr);
    EXPECT_FLOAT_EQ(cyan->mHangTime, 1.635f);
    // The red block below dies after (10 / 14 + 0.6) / 2 = 0.66 s; the cyan block stays in the
    // air until its hang time has run out (0.82 s), then falls.
    w.Steps(90);
    EXPECT_EQ(w.At(0, 10), nullptr);
    EXPECT_FLOAT_EQ(cyan->mRect.top, 450.f);
    w.Steps(20);
    EXPECT_GT(cyan->mRect.top, 450.f);
}

TEST(GameBoard, LandingSpeedBoundary)
{
    struct Case
    {
        const char* name;
        bool onBlock;
        float speed;
        bool hard;
    } cases[] = {{"floor at 150", false, 150.f, true},
                 {"floor below 150", false, 149.9f, false},
                 {"block at 150", true, 150.f, false},
                 {"block above 150", true, 150.5f, true}};
    for (const auto& c : cases)
    {
        Well w(MakeLevel(c.onBlock ? std::vector<std::string>{"Y....."} : kEmpty));
        w.Settle();
        // On the floor: a block exactly at the floor with that speed; on a block: one pixel
        // above the yellow block resting on the floor.
        Block& b = w.Add(TypeRed, 0, c.onBlock ? 449.f : 500.f, c.speed);
        w.board.PhysicsStep();
        EXPECT_EQ(b.mVelocity, 0.f) << c.name;
        EXPECT_EQ(!w.board.mLanded.empty() || b.mScaleX < 1.f, c.hard) << c.name;
        EXPECT_EQ(w.Count(SoundHit), c.hard && c.onBlock ? 1 : 0) << c.name;
        auto events = w.board.TakeEvents();
        const bool reported =
            std::any_of(events.begin(), events.end(),
                        [](const BoardEvent& e) { return e.mType == BoardEventType::HardLanding; });
        EXPECT_EQ(reported, c.hard) << c.name;
    }
}

TEST(GameBoard, BlockRidesOnAFallingBlockAndIsExaminedWhenItLandsHard)
{
    Well w(MakeLevel(kEmpty));
    Block& lower = w.Add(TypeRed, 2, 300.f, 400.f);
    Block& upper = w.Add(TypeCyan, 2, 240.f, 900.f);
    bool rode = false;
    bool landedWhileRiding = false;
    for (int i = 0; i < 200 && !(lower.AtRest() && upper.AtRest()); ++i)
    {
        w.board.PhysicsStep();
        if (!upper.mFreeFall)
        {
            rode = true;
            EXPECT_FLOAT_EQ(upper.mVelocity, lower.mVelocity);
            // Riding adds nothing to the matching queue beyond the lower block's landing.
            for (const Cell& cell : w.board.mLanded)
                landedWhileRiding = landedWhileRiding || cell.r != 10;
        }
    }
    EXPECT_TRUE(rode);
    EXPECT_FALSE(landedWhileRiding);
    EXPECT_FLOAT_EQ(upper.mRect.top, 450.f);
    auto events = w.board.TakeEvents();
    const bool upperLandedHard = std::any_of(
        events.begin(), events.end(),
        [](const BoardEvent& e) { return e.mType == BoardEventType::HardLanding && !e.mOnFloor; });
    EXPECT_TRUE(upperLandedHard);
}

TEST(GameBoard, StartLevelSetsSelectorPreviewAndCounters)
{
    // Spawn rows: the bottom row feeds the preview, the next rows feed the Puzzle queue.
    Well w(MakeLevel({"R.....", "MXr.F."}, {"CCCCCC", "YYYYYY", "ROYCRC"}, 3), Puzzle);
    EXPECT_EQ(w.board.mSelectorColumn, 2);
    EXPECT_EQ(w.model.mMovesLeft, 3);
    std::vector<int> preview;
    for (const auto& p : w.board.mPreview)
        preview.push_back(p->mType);
    EXPECT_EQ(preview, (std::vector<int>{0, 3, 2, 1, 0, 1}));
    ASSERT_EQ(w.board.mQueue.size(), 60u);
    EXPECT_EQ(std::vector<int>(w.board.mQueue.begin(), w.board.mQueue.begin() + 13),
              (std::vector<int>{2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, -1}));
    EXPECT_EQ(w.board.mBlocks.size(), 5u);
    EXPECT_EQ(w.board.mLanded.size(), 5u);
    for (int i = 0; i < 5; ++i)
        w.board.MoveRight();
    EXPECT_EQ(w.board.mSelectorColumn, 4);
    for (int i = 0; i < 7; ++i)
        w.board.MoveLeft();
    EXPECT_EQ(w.board.mSelectorColumn, 0);
}

TEST(GameBoard, CellCodesOutsideTheBlockTypesAreEmpty)
{
    LevelRecord level = MakeLevel({"R....."});
    level.initialBoard[10 * 6 + 1] = 11;
    level.initialBoard[10 * 6 + 2] = 0x80;
    level.spawnGrid[10 * 6 + 0] = 200; // the preview of column 0 becomes a random colour
    Well w(level);
    EXPECT_EQ(w.board.mBlocks.size(), 1u);
    ASSERT_TRUE(w.board.mPreview[0]);
    EXPECT_LE(w.board.mPreview[0]->mType, 3);
}

TEST(GameBoard, DropIsRefusedIntoABlockedPair)
{
    Well w(MakeLevel(kEmpty));
    Block& blocker = w.Add(TypeMetal, 3, 20.f, 0.f);
    (void)blocker;
    w.board.mSelectorColumn = 2;
    EXPECT_FALSE(w.board.Drop());
    EXPECT_EQ(w.Count(SoundDrop), 0);
    w.board.mSelectorColumn = 0;
    Block* left = w.board.mPreview[0].get();
    EXPECT_TRUE(w.board.Drop());
    EXPECT_EQ(w.Count(SoundDrop), 1);
    EXPECT_EQ(w.board.mBlocks.size(), 3u);
    EXPECT_EQ(w.board.mBlocks[1].get(), left);
    EXPECT_FLOAT_EQ(left->mVelocity, 200.f);
    EXPECT_TRUE(w.board.mPreview[0] && w.board.mPreview[1]); // refilled
}

TEST(GameBoard, SwapExchangesThePreviewHalfwayThroughItsAnimation)
{
    Well w(MakeLevel(kEmpty, {"RCYORC"}));
    const int left = w.board.mPreview[2]->mType, right = w.board.mPreview[3]->mType;
    w.board.Swap();
    int steps = 0;
    while (w.board.mPreview[2]->mType == left && steps < 30)
    {
        w.board.SwapStep();
        ++steps;
    }
    EXPECT_EQ(w.board.mPreview[2]->mType, right);
    EXPECT_EQ(steps, 12); // 2 -> 1 at 10 per second: the 12th step of 1/120 s
    while (w.board.mSwapTimer > 0.f)
        w.board.SwapStep();
    EXPECT_EQ(w.board.mPreview[3]->mType, left);
}

TEST(GameBoard, LoseTestNeedsEveryNeighbouringPairBlocked)
{
    auto columns = [](const std::string& row) { return std::vector<std::string>(11, row); };
    struct Case
    {
        const char* row;
        bool lost;
    } cases[] = {{"M.M.M.", true},  // every pair holds a full column
                 {"MM.MMM", true},  // one free column has no free neighbour
                 {"MM..MM", false}, // columns 2 and 3 still take a drop
                 {"......", false}};
    for (const auto& c : cases)
    {
        Well w(MakeLevel(columns(c.row)));
        w.board.FixedUpdate(); // blocks count only once a physics step has settled them
        EXPECT_EQ(w.board.mResult, 0) << c.row;
        w.board.FixedUpdate();
        EXPECT_EQ(w.board.mResult, c.lost ? 1 : 0) << c.row;
        EXPECT_EQ(w.Count(GameLost), c.lost ? 1 : 0) << c.row;
    }
    // While the well shakes harder than 0.8 nothing counts.
    Well shaking(MakeLevel(columns("M.M.M.")));
    shaking.Steps(1);
    shaking.board.mShakeStrength = 0.9f;
    shaking.board.LoseTest();
    EXPECT_EQ(shaking.board.mResult, 0);
}

TEST(GameBoard, ShownScoreCountsUpInTwentieths)
{
    Well w(MakeLevel(kEmpty));
    w.model.mScore = 200;
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i)
    {
        w.board.ShownScoreStep();
        shown.push_back(w.model.mShownScore);
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 20, 29}));
}
