#pragma once

#include "GameClasses/LevelLoader.h"

#include <string>
#include <vector>

namespace KV
{

// One level as written in a level source file, with where it came from.
struct SourceLevel
{
    LevelRecord mRecord;
    int mMode = Arcade;
    std::string mName;
    std::string mFile;
    int mLine = 0; // line of its "level" header
};

// Reads and writes the editable level sources (assets/levels/*.txt): one file per game mode,
// a block of key lines and two 6 x 11 character grids per level. Errors name the file and the
// line, as "file:line: message".
class LevelSource
{
public:
    // Parses a whole source text. Returns false and fills `errors` on the first broken level
    // lines; `levels` receives the levels that parsed.
    static bool Parse(const std::string& text, const std::string& fileName, std::vector<SourceLevel>& levels,
                      std::vector<std::string>& errors);
    static bool ParseFile(const std::string& path, std::vector<SourceLevel>& levels,
                          std::vector<std::string>& errors);
    // Checks a parsed level against what the game and its tools need (limits, Puzzle pieces
    // that must be scripted, a start that is not already lost). Appends messages to `errors`.
    static bool Validate(const SourceLevel& level, std::vector<std::string>& errors);
    static std::string Write(const std::vector<SourceLevel>& levels);

    // The spawn grid cell of a Puzzle's piece number `piece` (from 0) in the order the game
    // deals them: the first preview row (spawn row 11) left to right, then the queue from row 10
    // upwards, each row left to right.
    static constexpr int SpawnCellOfPiece(int piece)
    {
        return (kBoardRows - 1 - piece / kBoardColumns) * kBoardColumns + piece % kBoardColumns;
    }

    // Grid characters: '.' empty, R C Y O colours, F fragile, M metal, X row clear,
    // r c y o bombs. Returns 0xFF for '.', 0xFE for an unknown character.
    static uint8_t CodeOf(char ch);
    static char CharOf(uint8_t code);
};

} // namespace KV
