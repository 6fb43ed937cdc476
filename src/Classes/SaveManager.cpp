/*
 * Turns the save data into a small binary format and back, and moves it between mSaveTarget and
 * the file at mPath. Save and Load do nothing without a path and a target. Both work through
 * Encode and Decode, which must agree on every byte position.
 */
#include "Classes/SaveManager.h"

#include "Classes/Log.h"
#include "Platform/AtomicFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace KV
{

namespace
{
constexpr std::size_t kHeaderSize = 12; // magic, progress, name length
constexpr std::size_t kMaxName = 127;   // the game's name buffer holds 127 characters and a zero
} // namespace

std::string SaveManager::Encode(const SaveData& data)
{
    if (!data.progress)
        return std::string();
    const Progress& p = *data.progress;
    // The length is stored in two bytes, so a longer name is cut to what they can express.
    const std::size_t nameLength = std::min<std::size_t>(data.name.size(), 0xFFFF);
    std::string out;
    out.reserve(kHeaderSize + nameLength);
    out.append("KVS", 3);
    out.push_back('\0');
    // Two-byte numbers go low byte first: 300 is written as 0x2C, 0x01.
    out.push_back(static_cast<char>(p.unlockedArcade & 0xFF));
    out.push_back(static_cast<char>(p.unlockedArcade >> 8));
    out.push_back(static_cast<char>(p.unlockedPuzzle & 0xFF));
    out.push_back(static_cast<char>(p.unlockedPuzzle >> 8));
    out.push_back(static_cast<char>(p.tutorialArcadeShown));
    out.push_back(static_cast<char>(p.tutorialPuzzleShown));
    out.push_back(static_cast<char>(nameLength & 0xFF));
    out.push_back(static_cast<char>(nameLength >> 8));
    out.append(data.name, 0, nameLength);
    return out;
}

bool SaveManager::Decode(const std::string& bytes, SaveData& data)
{
    // The magic is the text up to the first zero byte: "KVS" followed by a zero.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "KVS\0", 4) != 0)
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t nameLength = static_cast<std::size_t>(b[10] | b[11] << 8);
    // Checked before the name is read. Extra bytes after the name are accepted and ignored.
    if (bytes.size() < kHeaderSize + nameLength)
        return false;
    auto progress = std::make_unique<Progress>();
    progress->unlockedArcade = static_cast<uint16_t>(b[4] | b[5] << 8);
    progress->unlockedPuzzle = static_cast<uint16_t>(b[6] | b[7] << 8);
    progress->tutorialArcadeShown = b[8];
    progress->tutorialPuzzleShown = b[9];
    std::string name = bytes.substr(kHeaderSize, nameLength);
    // Cuts the name at its first zero byte; without one, find returns npos and the whole name
    // stays.
    name = name.substr(0, name.find('\0'));
    if (name.size() > kMaxName)
        name.resize(kMaxName);
    // The target is changed only after the checks have passed, so a rejected file leaves the
    // current progress and name as they were.
    data.progress = std::move(progress);
    data.name = name;
    return true;
}

bool SaveManager::Save()
{
    if (mPath.empty() || !mSaveTarget)
        return false;
    const std::string bytes = Encode(*mSaveTarget);
    // Encode returns nothing only when there is no progress. Stopping here keeps the existing file
    // from being replaced by an empty one.
    if (bytes.empty())
    {
        if (mLog)
            *mLog << "SaveManager::Save() No progress to save, keeping " << mPath << std::endl;
        return false;
    }
    if (!WriteFileAtomically(mPath, bytes))
    {
        if (mLog)
            *mLog << "SaveManager::Save() Cannot write " << mPath << std::endl;
        return false;
    }
    return true;
}

bool SaveManager::Load()
{
    if (mPath.empty() || !mSaveTarget)
        return false;
    std::ifstream file(mPath, std::ios::binary);
    if (!file.is_open())
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!Decode(bytes, *mSaveTarget))
    {
        if (mLog)
            *mLog << "SaveManager::Load() Not a valid save file: " << mPath << std::endl;
        return false;
    }
    return true;
}

// Resets the data in memory only; the file keeps the old progress until the next Save.
void SaveManager::ResetProgress()
{
    if (!mSaveTarget)
        return;
    mSaveTarget->progress = std::make_unique<Progress>();
    mSaveTarget->name.clear();
}

} // namespace KV
