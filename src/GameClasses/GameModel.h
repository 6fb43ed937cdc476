#pragma once

#include "GameClasses/LevelManager.h"
#include "GameClasses/SaveData.h"
#include "GameClasses/StageRecords.h"
#include "GameClasses/TRecordStore.h"
#include "GameClasses/TSaveGame.h"

#include <cstdint>
#include <memory>

namespace KV
{

// The part of the game model the rules work on: the level lists with the current mode and
// level, the counters of the running level and the player's progress. GameCore adds the save
// file and the bindings around it; the level tools and tests use it on its own.
class GameModel : public LevelManager
{
public:
    GameModel() = default;
    ~GameModel() override = default;

    // Hands the progress to mSaveGame; false (nothing written) without one.
    bool SaveProgress();
    // The running stage was won: its result goes into the records (kept in mLastUpdate for the
    // result screen) and on to mRecordStore when it changed them.
    void RecordWin();

    int32_t mMovesLeft = 0;
    int32_t mTimeLeft = 0;
    int32_t mDestroyLeft = 0;
    int32_t mShownScore = 0;
    int32_t mScore = 0;
    int32_t mChain = 0;
    // Puzzle help taken in the running stage (an undo or a hint shown); counted on its result.
    int32_t mUndosUsed = 0;
    int32_t mHintsUsed = 0;
    std::unique_ptr<SaveData> mSaveData;
    // Null in headless runs: their progress lives and dies with them.
    TSaveGame* mSaveGame = nullptr;
    StageRecords mRecords;
    // The last win's effect on the records; mHasLastUpdate is false until a win in this run.
    StageRecords::Update mLastUpdate;
    bool mHasLastUpdate = false;
    TRecordStore* mRecordStore = nullptr;
};

} // namespace KV
