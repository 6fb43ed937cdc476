// libFuzzer target for the level file: any bytes as "data/levels.dat", read by LoadLevels.
// Checks the reader's promises: it never keeps more levels than the bytes hold, it logs a
// problem exactly when the file is not one whole level file, a whole file is written back
// byte for byte, and whatever it kept survives a write and a re-read unchanged.
#include "GameClasses/LevelLoader.h"
#include "MemoryFile.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using KV::fuzz::Check;

namespace
{

bool SameRecords(const std::vector<KV::LevelRecord>& a, const std::vector<KV::LevelRecord>& b)
{
    if (a.size() != b.size())
        return false;
    uint8_t x[KV::LevelRecord::kSize], y[KV::LevelRecord::kSize];
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i].ToBytes(x);
        b[i].ToBytes(y);
        if (std::memcmp(x, y, sizeof x) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KV::fuzz::MemoryFile file("tilvan-level-fuzz");
    file.Set(data, size);
    const char* target = "level_fuzz";

    std::ostringstream log;
    KV::LevelLoader loader(file.Path(), &log);
    loader.LoadLevels();
    Check(loader.mFileRead, target, "an existing file counts as read");
    const size_t kept = loader.mArcadeLevels.size() + loader.mPuzzleLevels.size();
    Check(size >= 8 + kept * KV::LevelRecord::kSize || kept == 0, target,
          "no more levels than the bytes hold");

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string written = KV::LevelLoader::Serialise(loader.mArcadeLevels, loader.mPuzzleLevels);
    const bool complained = !log.str().empty();
    Check(complained == (written != bytes), target, "a problem is logged exactly when the file is not whole");

    // Written back and read again: the same levels, and nothing to complain about.
    file.Set(written);
    std::ostringstream again;
    KV::LevelLoader reread(file.Path(), &again);
    reread.LoadLevels();
    Check(again.str().empty(), target, "a written level file reads without a problem");
    Check(SameRecords(loader.mArcadeLevels, reread.mArcadeLevels) &&
              SameRecords(loader.mPuzzleLevels, reread.mPuzzleLevels),
          target, "levels survive a write and a re-read");
    return 0;
}
