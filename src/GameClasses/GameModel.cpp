/*
 * Turns the finished stage's counters into a StageResult for the records, and forwards saving to
 * attached objects, each of which may be null.
 */
#include "GameClasses/GameModel.h"

#include <algorithm>

namespace KV
{

bool GameModel::SaveProgress()
{
    return mSaveGame ? mSaveGame->SaveGame() : false;
}

void GameModel::RecordWin()
{
    StageResult result;
    result.mode = mGameMode;
    result.index = mLevelIndex;
    result.score = mScore;
    result.timeLeft = std::max(mTimeLeft, 0);
    result.limit = mCurrentLevel ? mCurrentLevel->limit : 0;
    result.undos = mUndosUsed;
    result.hints = mHintsUsed;
    // Goals are looked up for Arcade alone; without one, result keeps its default star times.
    if (const ArcadeStarGoal* goal = mGameMode == Arcade ? mStarGoals.Arcade(mLevelIndex) : nullptr)
    {
        result.threeStarTime = goal->three;
        result.twoStarTime = goal->two;
    }
    mLastUpdate = mRecords.Submit(result);
    mHasLastUpdate = true;
    if (mLastUpdate.improved && mRecordStore)
        mRecordStore->SaveRecords();
}

} // namespace KV
