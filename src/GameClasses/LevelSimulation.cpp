/*
 * Plays a level by advancing its board one fixed update at a time. The constructors wire mBoard to
 * this object's own mModel and mRandom, so a copy shares neither with its source. Play chains the
 * wait, the swap, the drop and the settling, and time passes through Step in each of them.
 * StateKey condenses the resulting position into a string.
 */
#include "GameClasses/LevelSimulation.h"

namespace KV
{

namespace
{
// Copies levels, mode, index and counters, but no records or save objects, so wins in the copy do
// not reach the source's stores. UseLevels leaves mCurrentLevel null instead of pointing into the
// source's lists.
void CopyModel(const GameModel& from, GameModel& to)
{
    to.UseLevels(from.mLoader ? from.mLoader->mArcadeLevels : std::vector<LevelRecord>{},
                 from.mLoader ? from.mLoader->mPuzzleLevels : std::vector<LevelRecord>{});
    to.mGameMode = from.mGameMode;
    to.mLevelIndex = from.mLevelIndex;
    to.mMovesLeft = from.mMovesLeft;
    to.mTimeLeft = from.mTimeLeft;
    to.mDestroyLeft = from.mDestroyLeft;
    to.mShownScore = from.mShownScore;
    to.mScore = from.mScore;
    to.mChain = from.mChain;
    to.mUndosUsed = from.mUndosUsed;
    to.mHintsUsed = from.mHintsUsed;
}
} // namespace

LevelSimulation::LevelSimulation(const LevelRecord& level, int mode, uint32_t seed)
    : mRandom(seed), mBoard(&mModel, &mRandom, nullptr)
{
    // The record goes into the list of its own mode, at the default index 0, before StartLevel
    // runs.
    mModel.UseLevels(mode == Arcade ? std::vector<LevelRecord>{level} : std::vector<LevelRecord>{},
                     mode == Puzzle ? std::vector<LevelRecord>{level} : std::vector<LevelRecord>{});
    mModel.mGameMode = mode;
    mBoard.StartLevel();
}

// The generator is copied with its state, so the copy draws the same numbers next as the source
// would.
LevelSimulation::LevelSimulation(const LevelSimulation& other)
    : mRulesOnly(other.mRulesOnly), mRandom(other.mRandom), mBoard(other.mBoard, &mModel, &mRandom),
      mUpdates(other.mUpdates)
{
    CopyModel(other.mModel, mModel);
}

LevelSimulation::LevelSimulation(const GameBoard& board, const GameModel& model, const std::mt19937& random)
    : mRandom(random), mBoard(board, &mModel, &mRandom)
{
    CopyModel(model, mModel);
    // The copy looks ahead only: it never pauses for a tutorial nor hands a result on.
    mBoard.mPaused = false;
}

void LevelSimulation::Step()
{
    ++mUpdates;
    if (!mRulesOnly)
    {
        mBoard.FixedUpdate();
        return;
    }
    // GameBoard::FixedUpdate in its order, without the idle looks.
    mBoard.TutorialTrigger();
    // A climb from 0 takes about 65 updates.
    if (mBoard.mSplitPhase < 3.14159265f)
        mBoard.mSplitPhase += 0.048332196f;
    if (mBoard.mResult == 0)
        mBoard.LoseTest();
    mBoard.SwapStep();
    mBoard.ShakeStep();
    if (!mBoard.mPaused)
        mBoard.PhysicsStep();
    mBoard.ShownScoreStep();
    if (mModel.mGameMode == Arcade)
        mBoard.ArcadeClockStep();
    else
        mBoard.PuzzleResultStep();
}

bool LevelSimulation::Settle(int maxUpdates)
{
    for (int i = 0; i < maxUpdates; ++i)
    {
        // Stepping comes before the tests, so even a well at rest runs one update.
        Step();
        if (mBoard.mResult != 0)
            return true;
        // After the last Puzzle move the game itself decides, once the shake has calmed down.
        const bool awaitingPuzzleResult = mModel.mGameMode == Puzzle && mModel.mMovesLeft < 1;
        if (!awaitingPuzzleResult && mBoard.IsStill())
            return true;
    }
    return false;
}

void LevelSimulation::Wait(int updates)
{
    for (int i = 0; i < updates && mBoard.mResult == 0; ++i)
    {
        Step();
    }
}

bool LevelSimulation::Play(const PlayerMove& move)
{
    Wait(move.waitUpdates);
    if (move.column < 0)
        return true;
    // The selector is set directly, so moving it costs no updates.
    mBoard.mSelectorColumn = move.column;
    if (move.swap)
    {
        mBoard.Swap();
        // The drop waits until the swap's timer has run out.
        while (mBoard.mSwapTimer > 0.f)
        {
            Step();
        }
    }
    if (!mBoard.Drop())
        return false;
    // The outcome is ignored: true from Play means the drop was accepted, not that the well came
    // to rest.
    Settle();
    return true;
}

std::string LevelSimulation::StateKey() const
{
    // 66 cells, 6 previews and 3 counters make 75 characters.
    std::string key(kBoardCells + kBoardColumns + 3, '.');
    for (const auto& b : mBoard.mBlocks)
    {
        const int c = b->Column();
        const int r = b->Row();
        // Blocks outside the grid are left out; column 2, row 3 lands at 3 * 6 + 2 = 20.
        if (c >= 0 && c < kBoardColumns && r >= 0 && r < kBoardRows)
            key[r * kBoardColumns + c] = static_cast<char>('A' + b->mType);
    }
    for (int c = 0; c < kBoardColumns; ++c)
        key[kBoardCells + c] = mBoard.mPreview[c] ? static_cast<char>('A' + mBoard.mPreview[c]->mType) : '.';
    // The counters are stored as raw characters, zero included, so compare keys as whole strings,
    // not as C strings.
    key[kBoardCells + 6] = static_cast<char>(mBoard.mQueueIndex);
    key[kBoardCells + 7] = static_cast<char>(mModel.mMovesLeft);
    key[kBoardCells + 8] = static_cast<char>(mBoard.mResult);
    return key;
}

} // namespace KV
