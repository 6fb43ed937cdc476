#pragma once

#include <string>

namespace KV
{

class Log;
class StageRecords;

// Reads and writes the personal records ("records.kvs", next to the save game). A write goes
// through a temporary file renamed over the old one. A damaged file never stops play: it is set
// aside as "<name>.bad" (so the player or a bug report still has it), logged, and the game goes
// on with no records.
class RecordsFile
{
public:
    // Reads `path` into `records`. A missing file leaves them empty and is no error. Returns
    // false when the file was damaged (and has been set aside).
    static bool Load(const std::string& path, StageRecords& records, Log* log);
    static bool Save(const std::string& path, const StageRecords& records, Log* log);
};

} // namespace KV
