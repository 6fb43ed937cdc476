#pragma once

#include "GameClasses/LevelLoader.h"
#include "GameClasses/StarGoals.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>

namespace KV
{

// Owns the level lists and remembers the mode and level the player is on.
class LevelManager
{
public:
    LevelManager() = default;
    virtual ~LevelManager();

    // Loads the file once; later calls do nothing, whatever path they pass. The Arcade star
    // goals are read from StarGoals::kFileName in the same folder.
    void LoadLevels(const std::string& path);
    // Uses lists made in memory (the level tools and tests); counts as loaded.
    void UseLevels(std::vector<LevelRecord> arcade, std::vector<LevelRecord> puzzle);
    // The goals file next to `levelsPath`; a missing one leaves no goals, a damaged one is logged
    // and leaves none either.
    void LoadStarGoals(const std::string& levelsPath);
    int GetLevelCount() const;
    int GetLevelCount(int mode) const;
    // The record of that mode at that index; null when there is none.
    const LevelRecord* GetLevel(int mode, int index) const;
    void WrapLevelIndex();
    // The level ReadCurrentLevel would select now, without selecting it: the mode's record at
    // mLevelIndex (Arcade, Puzzle), or the current one for any other mode; null when none.
    const LevelRecord* LevelToPlay() const;
    // Selects the current level and copies it out. Returns false, leaving the outputs alone,
    // when the mode has no level at mLevelIndex (an empty or short list).
    bool ReadCurrentLevel(bool& allColoursOff, std::array<bool, 4>& colourEnabled,
                          std::array<std::array<int, 11>, 6>& spawnLists,
                          std::array<uint8_t, kBoardCells>& initialBoard);

    int mGameMode = Arcade;
    std::unique_ptr<LevelLoader> mLoader;
    int mLevelIndex = 0;
    const LevelRecord* mCurrentLevel = nullptr;
    bool mLevelsLoaded = false;
    // Where the loader reports a damaged file; the game model points it at the log.
    std::ostream* mLevelLog = nullptr;
    StarGoals mStarGoals;
};

} // namespace KV
