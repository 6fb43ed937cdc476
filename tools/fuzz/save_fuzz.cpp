// libFuzzer target for the save game: any bytes as "savegame.kvs". Load, save (the bytes
// Save writes), load again: a file the game accepts must come back with the same progress
// and name, and what it writes must read back to exactly the same bytes. A file it refuses
// must leave the game's save data untouched.
#include "Classes/SaveManager.h"
#include "MemoryFile.h"

#include <cstdint>
#include <string>

using KV::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KV::fuzz::MemoryFile file("tilvan-save-fuzz");
    const char* target = "save_fuzz";
    file.Set(data, size);

    KV::SaveData loaded;
    loaded.name = "untouched";
    KV::SaveManager save;
    save.mPath = file.Path();
    save.mSaveTarget = &loaded;
    if (!save.Load())
    {
        Check(!loaded.progress && loaded.name == "untouched", target, "a refused file changes nothing");
        return 0;
    }
    Check(loaded.progress != nullptr, target, "a loaded save has progress");
    Check(loaded.name.size() <= 127 && loaded.name.find('\0') == std::string::npos, target,
          "the name fits the game's buffer");

    // What Save writes for it, then loaded again.
    const std::string written = KV::SaveManager::Encode(loaded);
    Check(written.size() == 12 + loaded.name.size(), target, "a save is its header and the name");
    file.Set(written);
    KV::SaveData reloaded;
    save.mSaveTarget = &reloaded;
    Check(save.Load(), target, "a written save loads");
    const KV::Progress& a = *loaded.progress;
    const KV::Progress& b = *reloaded.progress;
    Check(a.unlockedArcade == b.unlockedArcade && a.unlockedPuzzle == b.unlockedPuzzle &&
              a.tutorialArcadeShown == b.tutorialArcadeShown &&
              a.tutorialPuzzleShown == b.tutorialPuzzleShown && loaded.name == reloaded.name,
          target, "progress and name survive a save and a reload");
    Check(KV::SaveManager::Encode(reloaded) == written, target, "a reloaded save writes the same bytes");
    return 0;
}
