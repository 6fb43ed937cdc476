#pragma once

#include "GameClasses/LevelManager.h"
#include "GameClasses/SaveData.h"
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

    int32_t mMovesLeft = 0;
    int32_t mTimeLeft = 0;
    int32_t mDestroyLeft = 0;
    int32_t mShownScore = 0;
    int32_t mScore = 0;
    int32_t mChain = 0;
    std::unique_ptr<SaveData> mSaveData;
    // Null in headless runs: their progress lives and dies with them.
    TSaveGame* mSaveGame = nullptr;
};

} // namespace KV
