#pragma once

#include "GameClasses/SaveData.h"

#include <string>

namespace KV
{

class Log;

// Reads and writes the save game "savegame.kvs" (magic "KVS\0", 6 progress bytes, a 16-bit
// name length and the name, little-endian).
class SaveManager
{
public:
    SaveManager() = default;

    // Writes the save data. Without a progress record nothing is written and an existing save
    // stays as it was; a write goes to a temporary file renamed over the old one, so a crash
    // mid-write never loses the player's progress.
    bool Save();
    // Reads the save data; a missing, foreign, short or corrupt file fails and changes nothing.
    bool Load();
    void ResetProgress();

    // The bytes Save writes for the given data; empty when there is no progress record.
    static std::string Encode(const SaveData& data);
    // Decodes a whole save file into `data`; false (and `data` untouched) when it is not one.
    static bool Decode(const std::string& bytes, SaveData& data);

    // Where a failed write or a damaged save is reported; may be null.
    Log* mLog = nullptr;
    std::string mPath;
    // The game model's save data; set by GameCore::Init (or by a caller working without one).
    SaveData* mSaveTarget = nullptr;
};

} // namespace KV
