/*
 * Converts between the bytes of a level file and lists of LevelRecord. The layout is an 8-byte
 * header with two little-endian counts, then the Arcade records, then the Puzzle records.
 * LoadLevels reads the whole file into memory and hands it to Parse, which decodes record by
 * record through FromBytes; Serialise builds the same layout through ToBytes. The byte offsets are
 * written out in both FromBytes and ToBytes, so a change to one needs the same change in the
 * other.
 */
#include "GameClasses/LevelLoader.h"

#include <cassert>
#include <fstream>
#include <iterator>
#include <ostream>

namespace KV
{

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not land in an
    // int's sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int16_t ReadI16(const uint8_t* p)
{
    // The bytes are joined as unsigned and become signed last, so FF FF reads as -1.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void WriteI16(uint8_t* p, int16_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
} // namespace

// The caller must supply kSize readable bytes, as nothing is checked here. The two grids take 66
// bytes each: the board fills 12 to 77 and the spawn grid 78 to 143, which ends the record at 144.
LevelRecord LevelRecord::FromBytes(const uint8_t* bytes)
{
    LevelRecord r;
    for (int i = 0; i < 4; ++i)
        r.colourFlags[i] = bytes[i];
    r.limit = ReadI16(bytes + 4);
    r.destroyCount = ReadI16(bytes + 6);
    for (int i = 0; i < 4; ++i)
        r.reserved[i] = bytes[8 + i];
    for (int i = 0; i < kBoardCells; ++i)
    {
        r.initialBoard[i] = bytes[12 + i];
        r.spawnGrid[i] = bytes[78 + i];
    }
    return r;
}

void LevelRecord::ToBytes(uint8_t* bytes) const
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = colourFlags[i];
    WriteI16(bytes + 4, limit);
    WriteI16(bytes + 6, destroyCount);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = reserved[i];
    for (int i = 0; i < kBoardCells; ++i)
    {
        bytes[12 + i] = initialBoard[i];
        bytes[78 + i] = spawnGrid[i];
    }
}

LevelLoader::LevelLoader(const std::string& filepath, std::ostream* log) : mFilepath(filepath), mLog(log) {}

bool LevelLoader::Parse(const std::string& bytes, std::vector<LevelRecord>& arcade,
                        std::vector<LevelRecord>& puzzle, std::string* problem)
{
    arcade.clear();
    puzzle.clear();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 8)
    {
        if (problem)
            *problem = "file holds " + std::to_string(bytes.size()) + " bytes, fewer than the 8-byte header";
        return false;
    }
    const uint64_t countA = ReadU32(data);
    const uint64_t countP = ReadU32(data + 4);
    // Never trust the counts for allocation: only records whose bytes are really there count.
    const uint64_t available = (bytes.size() - 8) / LevelRecord::kSize;
    // With counts 5 and 4 but 7 whole records present, takeA is 5 and takeP is min(4, 2) = 2.
    // takeA cannot exceed available, so the subtraction does not wrap.
    const uint64_t takeA = std::min(countA, available);
    const uint64_t takeP = std::min(countP, available - takeA);
    arcade.reserve(static_cast<std::size_t>(takeA));
    puzzle.reserve(static_cast<std::size_t>(takeP));
    const uint8_t* p = data + 8;
    for (uint64_t i = 0; i < takeA; ++i, p += LevelRecord::kSize)
        arcade.push_back(LevelRecord::FromBytes(p));
    for (uint64_t i = 0; i < takeP; ++i, p += LevelRecord::kSize)
        puzzle.push_back(LevelRecord::FromBytes(p));
    // Worked out in 64 bits, where two 32-bit counts times 144 cannot overflow.
    const uint64_t expected = 8 + (countA + countP) * LevelRecord::kSize;
    if (takeA == countA && takeP == countP)
    {
        // All announced records are present, so expected is at most bytes.size() and the
        // difference cannot wrap. Extra bytes are reported, yet the result stays true.
        if (expected != bytes.size() && problem)
            *problem = "file has " + std::to_string(bytes.size() - expected) + " bytes after the last level";
        return true;
    }
    if (problem)
        *problem = "header announces " + std::to_string(countA) + " Arcade and " + std::to_string(countP) +
                   " Puzzle levels but the file holds " + std::to_string(bytes.size()) + " bytes; kept " +
                   std::to_string(takeA) + " Arcade and " + std::to_string(takeP) + " Puzzle levels";
    return false;
}

std::string LevelLoader::Serialise(const std::vector<LevelRecord>& arcade,
                                   const std::vector<LevelRecord>& puzzle)
{
    std::string out(8 + (arcade.size() + puzzle.size()) * LevelRecord::kSize, '\0');
    // The header alone makes the string 8 bytes long, so out[0] exists even when both lists are
    // empty.
    auto* p = reinterpret_cast<uint8_t*>(&out[0]);
    WriteU32(p, static_cast<uint32_t>(arcade.size()));
    WriteU32(p + 4, static_cast<uint32_t>(puzzle.size()));
    p += 8;
    for (const auto& r : arcade)
    {
        r.ToBytes(p);
        p += LevelRecord::kSize;
    }
    for (const auto& r : puzzle)
    {
        r.ToBytes(p);
        p += LevelRecord::kSize;
    }
    return out;
}

void LevelLoader::LoadLevels()
{
    assert(!mFilepath.empty() && "LevelLoader::LoadLevels() Filepath is empty");
    mArcadeLevels.clear();
    mPuzzleLevels.clear();
    std::ifstream file(mFilepath, std::ios::binary);
    if (!file.is_open())
    {
        if (mLog)
            *mLog << "LevelLoader::LoadLevels() Cannot open level file " << mFilepath << std::endl;
        // Leaves both lists empty and mFileRead unchanged.
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string problem;
    const bool whole = Parse(bytes, mArcadeLevels, mPuzzleLevels, &problem);
    if (!problem.empty() && mLog)
        *mLog << "LevelLoader::LoadLevels() " << (whole ? "Warning: " : "Damaged level file, ") << problem
              << ": " << mFilepath << std::endl;
    // Set for a damaged file too: it tells that the file was opened and read, not that it was
    // whole.
    mFileRead = true;
}

} // namespace KV
