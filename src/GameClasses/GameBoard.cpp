/*
 * Runs one level of a falling-block well in fixed updates. StartLevel fills the well and preview
 * row from the model's level; Drop moves two preview blocks into mBlocks, where FixedUpdate lets
 * them fall, land and match until the clock or move rules set mResult. Score, time and moves live
 * in GameModel, not in the board, so an undo step has to save both. News leaves as codes through
 * Post and as events kept until TakeEvents. Random draws share the caller's generator, so their
 * order is part of a replay. StartLevel comes first: without mHasLevel, drops and results stay
 * off.
 */
#include "GameClasses/GameBoard.h"

#include "GameClasses/GameModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>

namespace KV
{

// The model and generator are borrowed and have to outlive the board. A null message list is
// accepted and just silences Post.
GameBoard::GameBoard(GameModel* model, std::mt19937* random, std::vector<int32_t>* messages)
    : mModel(model), mRandom(random), mMessages(messages)
{
    assert(model != NULL && random != NULL && "GameBoard::GameBoard() Model or random generator missing");
    for (int t = 0; t < BlockTypeCount; ++t)
    {
        const BlockKind kind = KindOfType(t);
        // Animated sheets hold 130 frames of 50 x 50, ten to a row; fragile and metal blocks
        // are one picture.
        mSheetSizes[t] = (kind == Fragile || kind == Metal) ? sf::Vector2u(50, 50) : sf::Vector2u(500, 650);
    }
}

// The copy gets its own blocks but writes score, chain and counters to the model it is given, so a
// copy that will be stepped needs a separate model if the live numbers must not change. Undo steps
// and waiting events stay with the source.
GameBoard::GameBoard(const GameBoard& other, GameModel* model, std::mt19937* random)
    : mLanded(other.mLanded), mSelectorColumn(other.mSelectorColumn), mBoardStill(other.mBoardStill),
      mDirections(other.mDirections), allColoursOff(other.allColoursOff), colourEnabled(other.colourEnabled),
      spawnLists(other.spawnLists), mSpawnCounters(other.mSpawnCounters), mQueue(other.mQueue),
      mQueueIndex(other.mQueueIndex), mSwapTimer(other.mSwapTimer), mSwapColumn(other.mSwapColumn),
      mResult(other.mResult), mResultShown(other.mResultShown), mPaused(other.mPaused),
      mHasLevel(other.mHasLevel), mTimerUpdates(other.mTimerUpdates), mShakeX(other.mShakeX),
      mShakeY(other.mShakeY), mShakeStrength(other.mShakeStrength), mBlastX(other.mBlastX),
      mBlastY(other.mBlastY), mBlastStrength(other.mBlastStrength), mSplitPhase(other.mSplitPhase),
      mSplitOffsets(other.mSplitOffsets), mSheetSizes(other.mSheetSizes), mModel(model), mRandom(random),
      mMessages(nullptr)
{
    // Copied as well, so a search that switched undo recording off keeps it off in the boards it
    // copies.
    mRecordUndo = other.mRecordUndo;
    mBlocks.reserve(other.mBlocks.size());
    for (const auto& b : other.mBlocks)
        mBlocks.push_back(std::make_unique<Block>(*b));
    for (int c = 0; c < kBoardColumns; ++c)
        if (other.mPreview[c])
            mPreview[c] = std::make_unique<Block>(*other.mPreview[c]);
    // The rest grid and column lists are rebuilt by the next physics step; they are only read
    // inside it.
}

GameBoard::~GameBoard() = default;

void GameBoard::Post(int32_t code)
{
    if (mMessages)
        mMessages->push_back(code);
}

// Both ends can come up. The distribution is built anew for each draw, so the generator is the
// only random state a snapshot has to save.
int GameBoard::RandomInt(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(*mRandom);
}

float GameBoard::RandomReal(float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(*mRandom);
}

std::vector<BoardEvent> GameBoard::TakeEvents()
{
    // Swapping hands over the whole list and leaves mEvents empty, so each event is delivered
    // once. Events gather even on a board without a message list.
    std::vector<BoardEvent> out;
    out.swap(mEvents);
    return out;
}

// Types from TypeFragile up fix their own kind, which is why callers can pass Colour for a
// scripted type. The call draws from the shared generator, once for the pulse and before that once
// for animated kinds, so adding or reordering draws here changes seeded games.
std::unique_ptr<Block> GameBoard::CreateBlock(int type, int kind)
{
    auto block = std::make_unique<Block>();
    block->mType = type;
    block->mKind = (type >= TypeFragile && type < BlockTypeCount) ? KindOfType(type) : kind;
    block->mAnimation = std::make_unique<Animation>(50, 50);
    if (type >= 0 && type < BlockTypeCount)
        block->mAnimation->SetSheet(mSheetSizes[type].x, mSheetSizes[type].y);
    block->mAnimation->mOrigin = sf::Vector2f(kCell * 0.5f, kCell);
    if (block->mKind == Colour || block->mKind == RowClear || block->mKind == Bomb)
    {
        // The ranges split the 130 frames without gap or overlap: 0 to 109 for all three kinds,
        // 110 to 129 for the extra sequence of RowClear and Bomb. IdleBehaviour and ExplodeGroup
        // ask for these names, so they have to match.
        Animation& a = *block->mAnimation;
        a.AddSequence("idle", 0, 0, 100, "");
        a.AddSequence("glow", 1, 49, 40, "idle");
        a.AddSequence("flash", 50, 74, 40, "idle");
        a.AddSequence("death", 75, 109, 18, "");
        if (block->mKind == RowClear)
            a.AddSequence("arrows", 110, 129, 36, "idle");
        else if (block->mKind == Bomb)
            a.AddSequence("warning", 110, 129, 36, "idle");
        a.PlaySequence("idle");
        block->mIdleInterval = static_cast<uint32_t>(RandomInt(1000, 33000));
        block->mIdleClockMs = 0.0;
    }
    block->mPulseInterval = static_cast<uint32_t>(RandomInt(1500, 33000));
    block->mPulseClockMs = 0.0;
    return block;
}

// Runs for preview and well blocks alike. While paused only the animation frames wait; both clocks
// go on counting.
void GameBoard::IdleBehaviour(Block& block, bool preview)
{
    const double stepMs = kStep * 1000.0;
    block.mIdleClockMs += stepMs;
    block.mPulseClockMs += stepMs;
    if (block.mKind == Colour || block.mKind == RowClear || block.mKind == Bomb)
    {
        if (!mPaused && block.mAnimation)
            block.mAnimation->Update(stepMs);
        if (block.mIdleClockMs >= block.mIdleInterval) // whole milliseconds: the same as comparing floor()
        {
            block.mIdleInterval = static_cast<uint32_t>(RandomInt(7000, 24000));
            block.mIdleClockMs = 0.0;
            // r has eleven values. A Colour block flashes for 0 to 6, so in 7 of 11 cases. A
            // RowClear block shows its arrows for 8 to 10 in the preview row, but only for 9 and
            // 10 in the well.
            const int r = RandomInt(0, 10);
            const char* name = nullptr;
            if (block.mKind == Colour)
                name = r < 7 ? "flash" : "glow";
            else if (block.mKind == RowClear)
                name = r < 4 ? "glow" : (r < (preview ? 8 : 9) ? "flash" : "arrows");
            else
                name = r < 4 ? "glow" : (r < 9 ? "flash" : "warning");
            if (block.mAnimation)
                block.mAnimation->PlaySequence(name);
        }
    }
    if (block.mPulseClockMs >= block.mPulseInterval)
    {
        block.mPulse = 1.2f + RandomReal(-0.1f, 0.1f);
        block.mPulseInterval = static_cast<uint32_t>(RandomInt(5000, 20000));
        block.mPulseClockMs = 0.0;
    }
    // Each update takes off 1/400, so a pulse of 1.2 needs about 61 updates, half a second, to
    // come down to 1.03. The clamp stops it there, and this test then fails until the next pulse.
    if (block.mPulse > 1.03f)
    {
        block.mPulse -= block.mPulse / 400.f;
        if (block.mPulse < 1.03f)
            block.mPulse = 1.03f;
    }
}

// Takes the next block from the column's own script at level start and in Arcade, from the shared
// queue in Puzzle, and by chance once these run out or hold a code that is no block type.
void GameBoard::NewPiece(int column, bool levelStart)
{
    int type = -1;
    if (levelStart || mModel->mGameMode == Arcade)
    {
        // Entry 0 goes out at level start. At 11 the script is used up and the counter stays, so
        // it cannot index past the list.
        if (mSpawnCounters[column] < 11)
            type = spawnLists[column][mSpawnCounters[column]++];
    }
    else if (mQueueIndex < mQueue.size())
        type = mQueue[mQueueIndex++];

    if (type >= 0 && type < BlockTypeCount)
        mPreview[column] = CreateBlock(type, Colour);
    else if (allColoursOff)
        mPreview[column] = CreateBlock(TypeFragile, Fragile);
    else
    {
        // Drawing again until an enabled colour comes up gives each of them the same chance. The
        // loop ends only if at least one flag is set, so allColoursOff has to be true whenever
        // none is.
        int colour;
        do
            colour = RandomInt(0, 3);
        while (!colourEnabled[colour]);
        mPreview[column] = CreateBlock(colour, Colour);
    }
}

std::array<bool, BlockTypeCount> GameBoard::LevelBlockTypes(const LevelRecord& level)
{
    std::array<bool, BlockTypeCount> types{};
    for (const auto* cells : {&level.initialBoard, &level.spawnGrid})
        for (uint8_t cell : *cells)
            if (cell < BlockTypeCount)
                types[cell] = true;
    // Random pieces come when a column's script runs out (or holds an empty entry), so every
    // level has them.
    bool anyColour = false;
    for (int colour = 0; colour < 4; ++colour)
        if (level.colourFlags[static_cast<size_t>(colour)] != 0)
            anyColour = types[static_cast<size_t>(colour)] = true;
    if (!anyColour)
        types[TypeFragile] = true;
    return types;
}

bool GameBoard::StartLevel()
{
    std::array<uint8_t, kBoardCells> board{};
    // This call supplies the colour flags, scripts and starting cells, so it has to come before
    // the queue is filled and NewPiece runs.
    mHasLevel = mModel->ReadCurrentLevel(allColoursOff, colourEnabled, spawnLists, board);
    const LevelRecord* level = mHasLevel ? mModel->mCurrentLevel : nullptr;

    mQueue.clear();
    if (level && mModel->mGameMode == Arcade)
    {
        mModel->mTimeLeft = level->limit;
        mModel->mDestroyLeft = level->destroyCount;
        mTimerUpdates = 0;
    }
    else if (level && mModel->mGameMode == Puzzle)
    {
        mModel->mMovesLeft = level->limit;
        // Entry 0 is left out because NewPiece(c, true) below puts it in the preview row. The
        // queue runs across the columns, then down, and is handed out in that order whichever
        // columns a drop uses: a first drop at columns 2 and 3 is refilled with the entries of
        // columns 0 and 1.
        for (int k = 1; k <= 10; ++k)
            for (int c = 0; c < kBoardColumns; ++c)
                mQueue.push_back(spawnLists[c][k]);
    }
    mSelectorColumn = 2;
    mResult = 0;
    // A fresh run has no result on screen yet; without this a restart after a result would
    // never end by the Arcade clock again.
    mResultShown = false;
    mModel->mScore = 0;
    mModel->mShownScore = 0;
    mModel->mChain = 0;
    mQueueIndex = 0;
    mModel->mUndosUsed = 0;
    mModel->mHintsUsed = 0;
    mModel->mHasLastUpdate = false;
    mUndoSteps.clear();
    for (int c = 0; c < kBoardColumns; ++c)
    {
        mSpawnCounters[c] = 0;
        mPreview[c].reset();
    }
    // mColumns and mGrid hold bare pointers into mBlocks, so they are emptied together with it;
    // TypeAt can read mGrid before the next physics step.
    mBlocks.clear();
    for (auto& column : mColumns)
        column.clear();
    for (auto& column : mGrid)
        column.fill(nullptr);
    if (!level)
    {
        // A missing level leaves an empty, inert well: nothing to drop, nothing to win or lose.
        mModel->mTimeLeft = 0;
        mModel->mDestroyLeft = 0;
        mModel->mMovesLeft = 0;
        return false;
    }
    for (int c = 0; c < kBoardColumns; ++c)
        NewPiece(c, true);
    // Cells are stored row by row: index kBoardColumns + 2 is column 2 of row 1, at left 100 and
    // top 50. Starting blocks also go to mLanded, so matching examines them like blocks that just
    // landed, and a group already complete bursts without a drop.
    for (int i = 0; i < kBoardCells; ++i)
    {
        const int column = i % kBoardColumns;
        const int row = i / kBoardColumns;
        // Only real type codes make blocks; anything else is an empty cell.
        if (board[i] >= BlockTypeCount)
            continue;
        auto block = CreateBlock(board[i], Colour);
        block->mRect = sf::FloatRect(kCell * column, kCell * row, kCell, kCell);
        block->mVelocity = 0.f;
        mLanded.push_back(Cell{column, row});
        mBlocks.push_back(std::move(block));
    }
    return true;
}

void GameBoard::MoveLeft()
{
    mSelectorColumn = std::max(mSelectorColumn - 1, 0);
}

void GameBoard::MoveRight()
{
    // The selector names the left column of its pair, so it stops at 4 to keep the right one at 5
    // or below.
    mSelectorColumn = std::min(mSelectorColumn + 1, 4);
}

// Only starts the timer; SwapStep exchanges the blocks halfway through. The column is stored so
// that moving the selector meanwhile does not change which pair is swapped.
void GameBoard::Swap()
{
    mSwapTimer = 2.f;
    mSwapColumn = mSelectorColumn;
}

void GameBoard::SwapStep()
{
    if (mSwapTimer <= 0.f)
        return;
    // The timer loses 1/12 per update, so it passes 1 after about 12 updates and runs out after
    // about 24. Both tests hold in just one update of a run, which makes the exchange happen once.
    if (mSwapTimer >= 1.f && mSwapTimer - 10.f * kStep < 1.f)
        std::swap(mPreview[mSwapColumn], mPreview[mSwapColumn + 1]);
    mSwapTimer = std::max(mSwapTimer - 10.f * kStep, 0.f);
}

bool GameBoard::Drop()
{
    if (!mHasLevel)
        return false;
    if (mModel->mGameMode == Puzzle && mModel->mMovesLeft <= 0)
        return false;
    // A top below 50 means the block still occupies the row where the new pair is placed. Refusing
    // before anything changes means a failed drop costs no move and leaves no undo step.
    for (const auto& b : mBlocks)
    {
        const int column = static_cast<int>(b->mRect.left / 50.0);
        if (b->mRect.top < kCell && (column == mSelectorColumn || column == mSelectorColumn + 1))
            return false;
    }
    if (mModel->mGameMode == Puzzle && mRecordUndo)
    {
        // The snapshot has to come before the move is paid for, the preview is emptied and
        // NewPiece draws from the generator. Its board points at the step's own generator, whose
        // address stays put when mUndoSteps grows because the step lives on the heap.
        auto step = std::make_unique<UndoStep>();
        step->random = *mRandom;
        step->board = std::make_unique<GameBoard>(*this, mModel, &step->random);
        step->movesLeft = mModel->mMovesLeft;
        step->timeLeft = mModel->mTimeLeft;
        step->destroyLeft = mModel->mDestroyLeft;
        step->score = mModel->mScore;
        step->shownScore = mModel->mShownScore;
        step->chain = mModel->mChain;
        mUndoSteps.push_back(std::move(step));
    }
    Post(SoundDrop);
    mShakeX = 0.f;
    if (mModel->mGameMode == Puzzle)
        mModel->mMovesLeft -= 1;
    for (int i = 0; i < 2; ++i)
    {
        const int c = mSelectorColumn + i;
        if (mPreview[c])
        {
            mPreview[c]->mRect = sf::FloatRect(kCell * c, 0.f, kCell, kCell);
            // 200 is already above the 150 that counts as a hard landing, so a block that lands
            // almost at once is still registered for matching.
            mPreview[c]->mVelocity = 200.f;
            mBlocks.push_back(std::move(mPreview[c]));
        }
        NewPiece(c, false);
    }
    return true;
}

void GameBoard::Restart()
{
    StartLevel();
}

GameBoard::UndoResult GameBoard::Undo()
{
    // A won stage is not taken back by the screens (the result screen offers undo only after a
    // loss), but the rules allow it: a step back is the same whatever came after it.
    if (!mHasLevel || mModel->mGameMode != Puzzle || mUndoSteps.empty())
        return UndoResult::Nothing;
    // Taking a drop back while its blocks still fall or burst would throw away what the player
    // is watching happen; the well has to come to rest first.
    if (!IsStill())
        return UndoResult::Busy;
    // TakeStateFrom leaves mUndoSteps alone, so this reference stays valid until pop_back.
    const UndoStep& step = *mUndoSteps.back();
    TakeStateFrom(*step.board);
    *mRandom = step.random;
    mModel->mMovesLeft = step.movesLeft;
    mModel->mTimeLeft = step.timeLeft;
    mModel->mDestroyLeft = step.destroyLeft;
    mModel->mScore = step.score;
    mModel->mShownScore = step.shownScore;
    mModel->mChain = step.chain;
    // Not restored from the step: the count adds up over the stage until StartLevel sets it back
    // to 0.
    mModel->mUndosUsed += 1;
    mUndoSteps.pop_back();
    return UndoResult::Done;
}

void GameBoard::TakeStateFrom(const GameBoard& other)
{
    // Every member the copy constructor copies, except where the board posts and draws from.
    mBlocks.clear();
    mBlocks.reserve(other.mBlocks.size());
    for (const auto& b : other.mBlocks)
        mBlocks.push_back(std::make_unique<Block>(*b));
    for (int c = 0; c < kBoardColumns; ++c)
        mPreview[c] = other.mPreview[c] ? std::make_unique<Block>(*other.mPreview[c]) : nullptr;
    // The rest grid and column lists pointed into the blocks just replaced; the next physics
    // step rebuilds both before reading them.
    for (auto& column : mColumns)
        column.clear();
    for (auto& column : mGrid)
        column.fill(nullptr);
    mLanded = other.mLanded;
    mSelectorColumn = other.mSelectorColumn;
    mBoardStill = other.mBoardStill;
    mDirections = other.mDirections;
    allColoursOff = other.allColoursOff;
    colourEnabled = other.colourEnabled;
    spawnLists = other.spawnLists;
    mSpawnCounters = other.mSpawnCounters;
    mQueue = other.mQueue;
    mQueueIndex = other.mQueueIndex;
    mSwapTimer = other.mSwapTimer;
    mSwapColumn = other.mSwapColumn;
    mResult = other.mResult;
    mResultShown = other.mResultShown;
    // mPaused is left as it is, so a step back neither pauses nor resumes the game.
    mHasLevel = other.mHasLevel;
    mTimerUpdates = other.mTimerUpdates;
    mShakeX = other.mShakeX;
    mShakeY = other.mShakeY;
    mShakeStrength = other.mShakeStrength;
    mBlastX = other.mBlastX;
    mBlastY = other.mBlastY;
    mBlastStrength = other.mBlastStrength;
    mSplitPhase = other.mSplitPhase;
    mSplitOffsets = other.mSplitOffsets;
    // Waiting events belong to the state just replaced and would report bursts or landings that no
    // longer happened.
    mEvents.clear();
}

// Fires once per mode, as the saved flag blocks later calls. It raises mPaused, which this class
// does not lower again, so whoever shows the tutorial has to, or PhysicsStep stays off.
bool GameBoard::TutorialTrigger()
{
    SaveData* save = mModel->mSaveData.get();
    if (!save || !save->progress)
        return false;
    uint8_t* shown = mModel->mGameMode == Arcade   ? &save->progress->tutorialArcadeShown
                     : mModel->mGameMode == Puzzle ? &save->progress->tutorialPuzzleShown
                                                   : nullptr;
    if (!shown || *shown)
        return false;
    *shown = 1;
    mModel->SaveProgress();
    mPaused = true;
    mEvents.push_back(BoardEvent{BoardEventType::TutorialDue});
    return true;
}

// A drop needs two neighbouring columns free at the top, so the level is lost when no such pair is
// left. Blocks resting in every second column (1, 3 and so on) are enough; the top row need not be
// full.
void GameBoard::LoseTest()
{
    if (mResult != 0 || !mHasLevel)
        return;
    std::array<bool, kBoardColumns> marked{};
    int found = 0;
    // Above 0.8 nothing gets marked, so the loop below finds a free pair and returns: the test
    // waits. A fresh shake of 9.45 loses 0.125 per update and lets the test look after 70 updates.
    if (mShakeStrength <= 0.8f)
        for (const auto& b : mBlocks)
        {
            if (!b->AtRest() || b->mRect.top >= kCell)
                continue;
            const int column = static_cast<int>(b->mRect.left / 50.0);
            if (column >= 0 && column < kBoardColumns)
                marked[column] = true;
            if (++found == 6)
                break;
        }
    for (int c = 0; c + 1 < kBoardColumns; ++c)
        if (!marked[c] && !marked[c + 1])
            return;
    mResult = 1;
    Post(GameLost);
}

// Offsets are cleared one update after the strength reaches 0. Death depends on the clearing, as
// it gives its default blast offset only where it finds 0.
void GameBoard::ShakeStep()
{
    if (mShakeStrength > 0.f)
        mShakeStrength = std::max(mShakeStrength - 15.f * kStep, 0.f);
    else
        mShakeX = mShakeY = 0.f;
    if (mBlastStrength > 0.f)
        mBlastStrength = std::max(mBlastStrength - 15.f * kStep, 0.f);
    else
        mBlastX = mBlastY = 0.f;
}

void GameBoard::ShownScoreStep()
{
    // Adds a twentieth of the gap, rounded up: 10 for a gap of 200, 1 for a gap of 5. Without the
    // 19 the shown score would stop short once the gap fell below 20.
    if (mModel->mShownScore < mModel->mScore)
        mModel->mShownScore += (mModel->mScore - mModel->mShownScore + 19) / 20;
}

void GameBoard::ArcadeClockStep()
{
    if (mModel->mGameMode != Arcade || !mHasLevel)
        return;
    // The tick clock runs on while paused, like a wall clock; only the countdown waits.
    mTimerUpdates += 1;
    // A long pause leaves the counter past its limit, so the first update afterwards takes a
    // second off at once, but only one, since the counter starts again from 0.
    if (mResult == 0 && !mPaused && mTimerUpdates * 1000 > 1000 * 120)
    {
        mModel->mTimeLeft -= 1;
        mTimerUpdates = 0;
        if (mModel->mTimeLeft == 5)
            mEvents.push_back(BoardEvent{BoardEventType::TickTock});
    }
    if (mResultShown || mResult != 0)
        return;
    // The last block dying in the update in which the clock runs out still wins, and a result
    // once decided (also by the lose test) is never turned round.
    if (mModel->mDestroyLeft <= 0)
    {
        // Several deaths in one update can take mDestroyLeft below 0, so the test above is not for
        // equality.
        mResult = 2;
        Post(GameWon);
    }
    else if (mModel->mTimeLeft <= 0)
    {
        mResult = 1;
        Post(GameLost);
    }
}

// Decides after the last move: any Colour block left means a loss, while other kinds may stay. An
// empty well wins at once, without waiting for the shake.
void GameBoard::PuzzleResultStep()
{
    if (mModel->mGameMode != Puzzle || !mHasLevel || mModel->mMovesLeft >= 1 || mResult != 0)
        return;
    if (!mBlocks.empty())
    {
        if (mShakeStrength > 1.4f)
            return;
        for (const auto& b : mBlocks)
            if (!b->AtRest())
                return;
    }
    for (const auto& b : mBlocks)
        if (b->mKind == Colour)
        {
            mResult = 1;
            Post(GameLost);
            return;
        }
    mResult = 2;
    Post(GameWon);
}

bool GameBoard::HandleResult()
{
    // Set for a loss too; from here on ArcadeClockStep decides nothing until StartLevel clears the
    // flag.
    mResultShown = true;
    if (mResult != 2)
        return false;
    mModel->RecordWin();
    bool advanced = false;
    SaveData* save = mModel->mSaveData.get();
    if (save && save->progress)
    {
        const bool arcade = mModel->mGameMode == Arcade;
        uint16_t& unlocked = arcade ? save->progress->unlockedArcade : save->progress->unlockedPuzzle;
        // Only a win at the unlocked index itself moves it: with both at 7 and 20 levels it
        // becomes 8, while winning 3 again changes nothing. The minimum keeps it from passing the
        // level count.
        if (mModel->mLevelIndex == unlocked)
        {
            const int count = mModel->GetLevelCount(arcade ? Arcade : Puzzle);
            unlocked = static_cast<uint16_t>(std::min(mModel->mLevelIndex + 1, count));
            advanced = true;
        }
    }
    mModel->SaveProgress();
    return advanced;
}

void GameBoard::FixedUpdate()
{
    // Comes first so that the update in which a tutorial falls due already skips PhysicsStep.
    TutorialTrigger();
    if (mSplitPhase < 3.14159265f)
        mSplitPhase += 0.048332196f;
    if (mResult == 0)
        LoseTest();
    for (auto& p : mPreview)
        if (p)
            IdleBehaviour(*p, true);
    for (auto& b : mBlocks)
        IdleBehaviour(*b, false);
    SwapStep();
    // Runs before PhysicsStep, so a shake started by a landing or death keeps its full strength
    // until the next update.
    ShakeStep();
    if (!mPaused)
        PhysicsStep();
    ShownScoreStep();
    if (mModel->mGameMode == Arcade)
        ArcadeClockStep();
    else
        PuzzleResultStep();
}

bool GameBoard::IsStill() const
{
    // Entries in mLanded still wait for a matching pass, so blocks that all rest may yet burst.
    if (!mLanded.empty() || mSwapTimer > 0.f)
        return false;
    for (const auto& b : mBlocks)
        if (!b->AtRest())
            return false;
    return true;
}

bool GameBoard::IsQuiet() const
{
    // The limit has to agree with the one in LoseTest, or the well could count as quiet before a
    // loss can be noticed.
    return mShakeStrength <= 0.8f && IsStill();
}

int GameBoard::CountColourBlocks() const
{
    // Dying blocks still count until the physics step erases them; preview blocks do not.
    int n = 0;
    for (const auto& b : mBlocks)
        if (b->mKind == Colour)
            ++n;
    return n;
}

int GameBoard::TypeAt(int column, int row) const
{
    // After StartLevel, an undo or a copy the grid is empty, so cells read -1 until the next
    // PhysicsStep.
    if (column < 0 || column >= kBoardColumns || row < 0 || row >= kBoardRows || !mGrid[column][row])
        return -1;
    return mGrid[column][row]->mType;
}

} // namespace KV
