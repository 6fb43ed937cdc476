/*
 * Keeps the loaded levels and works out which one the current mode and index select. LoadLevels or
 * UseLevels must fill mLoader first; ReadCurrentLevel then finds the record through LevelToPlay,
 * remembers it in mCurrentLevel and unpacks it for the caller. mCurrentLevel points into the
 * loader's own vectors, so both ways of filling reset it before the old loader is replaced.
 * Changing those vectors at another time would leave it dangling.
 */
#include "GameClasses/LevelManager.h"

#include <cassert>
#include <fstream>
#include <ostream>
#include <sstream>

namespace KV
{

LevelManager::~LevelManager() = default;

void LevelManager::LoadLevels(const std::string& path)
{
    if (mLevelsLoaded)
        return;
    mLevelIndex = 0;
    mCurrentLevel = nullptr;
    mLoader = std::make_unique<LevelLoader>(path, mLevelLog);
    mLoader->LoadLevels();
    // Set even when the file could not be opened, so a failed load is not tried again by a later
    // call.
    mLevelsLoaded = true;
    LoadStarGoals(path);
}

void LevelManager::LoadStarGoals(const std::string& levelsPath)
{
    // "data/levels.dat" gives the folder "data/"; a path without a slash leaves the bare file
    // name, looked up in the working directory.
    const std::size_t slash = levelsPath.find_last_of('/');
    const std::string path =
        (slash == std::string::npos ? std::string() : levelsPath.substr(0, slash + 1)) + StarGoals::kFileName;
    // Cleared before the file is tried, so goals from an earlier folder do not outlive a missing
    // file.
    mStarGoals.mArcade.clear();
    // No file is no goals: a level file of its own (a test's, a designer's) plays by the shares
    // of the clock without a word. A damaged one is worth a line in the log.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    std::ostringstream text;
    text << file.rdbuf();
    std::string why;
    if (!mStarGoals.Decode(text.str(), why) && mLevelLog)
        *mLevelLog << "LevelManager::LoadStarGoals() Damaged star goals file " << path << " (" << why
                   << "); Arcade stars go by shares of the clock" << std::endl;
}

void LevelManager::UseLevels(std::vector<LevelRecord> arcade, std::vector<LevelRecord> puzzle)
{
    mLevelIndex = 0;
    mCurrentLevel = nullptr;
    // "memory" is just a label here, since LoadLevels is not called on this loader. mStarGoals is
    // left as it was.
    mLoader = std::make_unique<LevelLoader>("memory", mLevelLog);
    mLoader->mArcadeLevels = std::move(arcade);
    mLoader->mPuzzleLevels = std::move(puzzle);
    mLoader->mFileRead = true;
    mLevelsLoaded = true;
}

int LevelManager::GetLevelCount() const
{
    assert(mLevelsLoaded != false && "LevelManager::GetLevelCount() Levels have not been loaded.");
    return GetLevelCount(mGameMode);
}

int LevelManager::GetLevelCount(int mode) const
{
    if (!mLoader)
        return 0;
    if (mode == Arcade)
        return static_cast<int>(mLoader->mArcadeLevels.size());
    if (mode == Puzzle)
        return static_cast<int>(mLoader->mPuzzleLevels.size());
    return 0;
}

const LevelRecord* LevelManager::GetLevel(int mode, int index) const
{
    if (!mLoader || index < 0)
        return nullptr;
    // An unknown mode picks the Puzzle list here, but the mode test below turns it away.
    const auto& list = mode == Arcade ? mLoader->mArcadeLevels : mLoader->mPuzzleLevels;
    if ((mode != Arcade && mode != Puzzle) || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

void LevelManager::WrapLevelIndex()
{
    // With 3 levels, index 3 goes back to 0. An empty list also gives 0, for which GetLevel
    // returns null.
    if (mLevelIndex >= GetLevelCount())
        mLevelIndex = 0;
}

const LevelRecord* LevelManager::LevelToPlay() const
{
    if (mGameMode == Arcade || mGameMode == Puzzle)
        return GetLevel(mGameMode, mLevelIndex);
    return mCurrentLevel;
}

bool LevelManager::ReadCurrentLevel(bool& allColoursOff, std::array<bool, 4>& colourEnabled,
                                    std::array<std::array<int, 11>, 6>& spawnLists,
                                    std::array<uint8_t, kBoardCells>& initialBoard)
{
    if (mGameMode == Arcade || mGameMode == Puzzle)
    {
        const LevelRecord* level = LevelToPlay();
        if (!level)
        {
            if (mLevelLog)
                *mLevelLog << "LevelManager::ReadCurrentLevel() No level " << mLevelIndex << " in mode "
                           << mGameMode << std::endl;
            return false;
        }
        // Assigned after the null test, so a failed call keeps the earlier selection.
        mCurrentLevel = level;
    }
    if (!mCurrentLevel)
        return false;
    allColoursOff = true;
    for (int i = 0; i < 4; ++i)
    {
        colourEnabled[i] = mCurrentLevel->colourFlags[i] != 0;
        if (colourEnabled[i])
            allColoursOff = false;
    }
    initialBoard = mCurrentLevel->initialBoard;
    for (int c = 0; c < kBoardColumns; ++c)
        for (int k = 0; k < 11; ++k)
        {
            // The list runs from the last stored row to the first: for column 2, k = 0 reads entry
            // 10 * 6 + 2 = 62 and k = 10 reads entry 2.
            const uint8_t v = mCurrentLevel->spawnGrid[(10 - k) * kBoardColumns + c];
            // Codes outside the block types are empty entries (a random piece), never a type.
            spawnLists[c][k] = v <= 10 ? v : -1;
        }
    return true;
}

} // namespace KV
