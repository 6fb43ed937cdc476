#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace KV
{

enum GameMode : int32_t
{
    Arcade = 0,
    Puzzle = 1
};

constexpr int kBoardColumns = 6;
constexpr int kBoardRows = 11;
constexpr int kBoardCells = kBoardColumns * kBoardRows;
constexpr uint8_t kEmptyCell = 0xFF;

// One level, 144 bytes, field for field as stored in "data/levels.dat".
struct LevelRecord
{
    static constexpr std::size_t kSize = 144;

    std::array<uint8_t, 4> colourFlags{};
    int16_t limit = 0;
    int16_t destroyCount = 0;
    std::array<uint8_t, 4> reserved{};
    std::array<uint8_t, kBoardCells> initialBoard{};
    std::array<uint8_t, kBoardCells> spawnGrid{};

    // Little-endian, whatever the machine.
    static LevelRecord FromBytes(const uint8_t* bytes);
    void ToBytes(uint8_t* bytes) const;
};

// Reads the level file into two lists, one per game mode.
class LevelLoader
{
public:
    explicit LevelLoader(const std::string& filepath, std::ostream* log = nullptr);
    virtual ~LevelLoader() = default;

    void LoadLevels();

    // Decodes the whole file. Only whole records are taken: counts that promise more than the
    // bytes hold are cut to what is there (Arcade first) and the problem is described in
    // `problem`. Returns false when the file was cut or malformed; the lists hold what was good.
    static bool Parse(const std::string& bytes, std::vector<LevelRecord>& arcade,
                      std::vector<LevelRecord>& puzzle, std::string* problem);
    static std::string Serialise(const std::vector<LevelRecord>& arcade,
                                 const std::vector<LevelRecord>& puzzle);

    std::vector<LevelRecord> mArcadeLevels;
    std::vector<LevelRecord> mPuzzleLevels;
    std::string mFilepath;
    bool mFileRead = false;

private:
    std::ostream* mLog;
};

} // namespace KV
