#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace KV
{

// The player's progress, six bytes in the save file.
struct Progress
{
    uint16_t unlockedArcade = 0; // highest Arcade level index the player may start
    uint16_t unlockedPuzzle = 0;
    uint8_t tutorialArcadeShown = 0;
    uint8_t tutorialPuzzleShown = 0;
};

// What "savegame.kvs" holds: a name and, once a save was loaded or a new game started, progress.
struct SaveData
{
    std::string name;
    std::unique_ptr<Progress> progress;
};

} // namespace KV
